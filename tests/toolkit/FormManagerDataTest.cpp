// The form manager with the client datasets of a form's data-aware controls:
// closing is refused while a record is being edited or posted changes wait
// for the server, and the first activation fetches the rows again.
#include "DataFormFixture.h"

#include "toolkit/TvelForm.h"

namespace {

class FormManagerData : public DataForm
{
protected:
    TvelForm *manager(TvelForm::TxFormOptions options)
    {
        auto *fx = new TvelForm(&form);
        fx->setOptions(options);
        fx->Loaded();
        return fx;
    }
};

} // namespace

TEST_F(FormManagerData, AnEditedClientDataSetKeepsTheFormOpenUntilItsChangesReachTheServer)
{
    ds.SetName(QStringLiteral("cdsPatients"));
    manager(TvelForm::FoAutoCenter | TvelForm::FoCheckModified);
    showForm();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("a"));
    ASSERT_EQ(ds.State(), DataSetState::Edit);

    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("cdsPatients\r\nPlease save or cancel changes first."));

    ds.Post();
    boxes.clear();
    EXPECT_FALSE(form.close()) << "posted but not sent: the edit would still be lost";
    EXPECT_EQ(boxes.count(), 1);

    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(provider.received.size(), 1u);
}

TEST_F(FormManagerData, ADataSetWithoutANameIsNamedByItsProvider)
{
    manager(TvelForm::FoAutoCenter | TvelForm::FoCheckModified);
    showForm();
    ds.Edit();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Patients\r\n")));
    ds.Cancel();
    EXPECT_TRUE(form.close());
}

TEST_F(FormManagerData, TheFirstActivationFetchesTheRowsOfItsControlsAgain)
{
    manager(TvelForm::FoAutoCenter | TvelForm::FoRefreshData);
    provider.packet.rows.append({qlonglong(3), QStringLiteral("Omar"), qlonglong(20240101), qlonglong(1)});
    ASSERT_EQ(ds.RecordCount(), 2);
    showForm();
    EXPECT_TRUE(testsupport::waitFor([&] { return ds.RecordCount() == 3; }, 2000));

    // Later activations leave the rows alone.
    provider.packet.rows.removeLast();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activate);
    EXPECT_EQ(ds.RecordCount(), 3);
}
