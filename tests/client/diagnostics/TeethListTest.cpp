// The teeth list against the real server on loopback: a picture picked or
// taken off reaches the pictures' folder only once the row is saved, and a
// cancel or a refused save leaves row and folder as they were; a new tooth's
// number and its checks; a tooth deleted from the server first and its
// picture after, a tooth in use kept; the rights of Teeth_List and the
// command; screenshots in both languages.
#include "DiagnosticsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "client/diagnostics/Teeth_List.h"
#include "client/diagnostics/ToothPictures.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {

class TeethList : public DiagnosticsOnServer
{
protected:
    void SetUp() override
    {
        DiagnosticsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        run(QStringLiteral("Delete From DentalTeeth"));
        run(QStringLiteral("Insert Into DentalTeeth Values (11, ''), (12, '12.jpg')"));
        run(QStringLiteral("Insert Into DentalLabTrans (Trans_Id, Cust_ID, Ref_doctor_ID, Lab_ID, Techn_Id, Tooth_id, "
                           "Cost) Values (1, 6001, 5, 1, 1, 11, 40)"));
        picture(stored(QStringLiteral("12.jpg")), Qt::yellow);
        picture(home.file("Downloads/My Tooth Photo.PNG"), Qt::blue);
    }

    static void picture(const QString &file, QColor colour)
    {
        QDir().mkpath(QFileInfo(file).path());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG")) << file.toStdString();
    }
    static QString stored(const QString &name) { return ToothPictures::Folder() + u'/' + name; }
    // The colour of a folder file, "none" when there is none.
    static QString colourOf(const QString &name)
    {
        const QImage image = ToothPictures::Load(name);
        return image.isNull() ? QStringLiteral("none") : image.pixelColor(0, 0).name();
    }

    std::unique_ptr<TTeethList> open()
    {
        auto f = std::make_unique<TTeethList>();
        EXPECT_TRUE(f->Open()) << messages.lastText().toStdString();
        f->show();
        return f;
    }
    // Moves to the tooth.
    static void go(TTeethList &f, int tooth)
    {
        f.db().First();
        while (f.db().FieldByName(QStringLiteral("Tooth_id")).AsInteger() != tooth && !f.db().Eof())
            f.db().Next();
        ASSERT_EQ(f.db().FieldByName(QStringLiteral("Tooth_id")).AsInteger(), tooth);
    }
    // "Browse", answering the open-picture dialog with the file.
    static void browse(TTeethList &f, const QString &file)
    {
        onModal<QFileDialog>([file](QFileDialog &dialog) {
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        f.btnBrowse->click();
    }
    // The colour of the picture the window shows, "none" when it shows none.
    static QString shown(TTeethList &f)
    {
        return f.HasPicture() ? f.imgTooth->pixmap().toImage().pixelColor(0, 0).name() : QStringLiteral("none");
    }
    // The database refuses the action ("Update", "Delete") on DentalTeeth
    // until the trigger is dropped.
    void refuse(const char *action)
    {
        const sql::SqlResult r = db->executeNative(
            QStringLiteral("Create Trigger KeepTeeth Before %1 On DentalTeeth Begin Select Raise(Abort, 'teeth are "
                           "locked'); End")
                .arg(QLatin1String(action)));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    QString imagePath(int tooth)
    {
        return value(QStringLiteral("Select Coalesce(Image_Path, '') From DentalTeeth Where Tooth_id = ?"), {tooth})
            .toString();
    }
    static QString field(TTeethList &f, const char *name)
    {
        return f.db().FieldByName(QString::fromLatin1(name)).AsString();
    }

    const QString yellow = QColor(Qt::yellow).name(), blue = QColor(Qt::blue).name();
};

TEST_F(TeethList, APictureReachesTheFolderOnlyWhenTheRowIsSaved)
{
    auto f = open();
    EXPECT_EQ(shown(*f), QStringLiteral("none")); // tooth 11 has none
    EXPECT_FALSE(f->btnDelPhoto->isEnabled());
    go(*f, 12);
    EXPECT_EQ(shown(*f), yellow);

    // Browse, then Esc: the row and the folder are as they were.
    browse(*f, home.file("Downloads/My Tooth Photo.PNG"));
    ASSERT_EQ(f->db().State(), DataSetState::Edit);
    EXPECT_EQ(field(*f, "Image_Path"), QStringLiteral("12.png"));
    EXPECT_EQ(shown(*f), blue);
    EXPECT_EQ(colourOf(QStringLiteral("12.png")), QStringLiteral("none"));
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
    EXPECT_EQ(field(*f, "Image_Path"), QStringLiteral("12.jpg"));
    EXPECT_EQ(shown(*f), yellow);
    EXPECT_EQ(colourOf(QStringLiteral("12.jpg")), yellow);
    EXPECT_FALSE(QFileInfo::exists(stored(QStringLiteral("12.png"))));
    EXPECT_TRUE(f->isVisible()) << "Esc while editing cancels, it does not close";

    // Browse, then F2: the row names 12.png, which now holds the picture; 12.jpg went.
    browse(*f, home.file("Downloads/My Tooth Photo.PNG"));
    QTest::keyClick(f.get(), Qt::Key_F2);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
    EXPECT_EQ(imagePath(12), QStringLiteral("12.png"));
    EXPECT_EQ(colourOf(QStringLiteral("12.png")), blue);
    EXPECT_FALSE(QFileInfo::exists(stored(QStringLiteral("12.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(home.file("Downloads/My Tooth Photo.PNG")));
    EXPECT_EQ(shown(*f), blue);

    // Del Photo: No changes nothing; Yes only marks the row until it is saved.
    messages.queueAnswer(MessageButton::No);
    f->btnDelPhoto->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("The picture of this tooth will be deleted.")));
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelPhoto->click();
    EXPECT_EQ(f->db().State(), DataSetState::Edit);
    EXPECT_EQ(shown(*f), QStringLiteral("none"));
    EXPECT_EQ(colourOf(QStringLiteral("12.png")), blue);
    f->btnCancel->click();
    EXPECT_EQ(shown(*f), blue);
    EXPECT_EQ(imagePath(12), QStringLiteral("12.png"));
    EXPECT_EQ(colourOf(QStringLiteral("12.png")), blue);

    // A save the server refuses keeps the picture, the row and the folder.
    refuse("Update");
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelPhoto->click();
    messages.clear();
    f->btnSave->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_EQ(imagePath(12), QStringLiteral("12.png"));
    EXPECT_EQ(colourOf(QStringLiteral("12.png")), blue);
    EXPECT_EQ(field(*f, "Image_Path"), QStringLiteral("12.png"));
    EXPECT_EQ(shown(*f), blue);
    run(QStringLiteral("Drop Trigger KeepTeeth"));

    // Del Photo saved: the row names none and the file is gone.
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelPhoto->click();
    messages.clear();
    f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(imagePath(12), QString());
    EXPECT_FALSE(QFileInfo::exists(stored(QStringLiteral("12.png"))));
    EXPECT_FALSE(f->btnDelPhoto->isEnabled());

    // A file that is no picture is refused before anything changes.
    QFile text(home.file("Downloads/notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    browse(*f, home.file("Downloads/notes.png"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("This picture cannot be read."));
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
}

TEST_F(TeethList, ANewToothIsNumberedAndCheckedAndADeleteTakesTheRowFirstThenThePicture)
{
    auto f = open();
    EXPECT_TRUE(f->xTooth_id->isReadOnly()) << "a saved tooth keeps its number";
    f->btnAdd->click();
    ASSERT_EQ(f->db().State(), DataSetState::Insert);
    EXPECT_EQ(field(*f, "Tooth_id"), QStringLiteral("13"));
    EXPECT_FALSE(f->xTooth_id->isReadOnly());
    EXPECT_EQ(shown(*f), QStringLiteral("none"));

    const struct
    {
        const char *typed, *refusal;
    } refused[] = {{"0", "Please enter a tooth number from 1 to 32767."}, {"12", "Tooth 12 exists already."}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        f->xTooth_id->selectAll();
        QTest::keyClicks(f->xTooth_id, QString::fromLatin1(r.typed));
        messages.clear();
        f->btnSave->click();
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(r.refusal));
        EXPECT_EQ(f->db().State(), DataSetState::Insert);
        EXPECT_EQ(count(QStringLiteral("DentalTeeth")), 2);
    }
    // The picture picked takes the number the tooth is saved with.
    browse(*f, home.file("Downloads/My Tooth Photo.PNG"));
    f->xTooth_id->selectAll();
    QTest::keyClicks(f->xTooth_id, QStringLiteral("21"));
    messages.clear();
    f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(imagePath(21), QStringLiteral("21.png"));
    EXPECT_EQ(colourOf(QStringLiteral("21.png")), blue);
    EXPECT_TRUE(f->xTooth_id->isReadOnly());

    // Tooth 11 is named by a transaction: Delete stays disabled.
    go(*f, 11);
    EXPECT_TRUE(f->CurrentToothInUse());
    EXPECT_FALSE(f->btnDelete->isEnabled());
    go(*f, 21);
    EXPECT_TRUE(f->btnDelete->isEnabled());
    // A transaction saved meanwhile on another workstation is found at the delete.
    run(QStringLiteral("Insert Into DentalLabTrans (Trans_Id, Cust_ID, Ref_doctor_ID, Lab_ID, Techn_Id, Tooth_id, "
                       "Cost) Values (2, 6001, 5, 1, 1, 21, 10)"));
    messages.clear();
    f->btnDelete->click();
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("This tooth cannot be deleted: dental laboratory transactions name it."));
    EXPECT_EQ(count(QStringLiteral("DentalTeeth"), QStringLiteral("Tooth_id = 21")), 1);
    run(QStringLiteral("Delete From DentalLabTrans Where Trans_Id = 2"));

    // The server refuses the delete: row and picture stay.
    refuse("Delete");
    go(*f, 21);
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("DentalTeeth"), QStringLiteral("Tooth_id = 21")), 1);
    EXPECT_EQ(colourOf(QStringLiteral("21.png")), blue);
    run(QStringLiteral("Drop Trigger KeepTeeth"));

    go(*f, 21);
    messages.queueAnswer(MessageButton::No);
    QTest::keyClick(f.get(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("This record will be deleted.")));
    EXPECT_EQ(count(QStringLiteral("DentalTeeth"), QStringLiteral("Tooth_id = 21")), 1);
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("DentalTeeth"), QStringLiteral("Tooth_id = 21")), 0);
    EXPECT_FALSE(QFileInfo::exists(stored(QStringLiteral("21.png"))));
    EXPECT_EQ(f->db().RecordCount(), 2);
}

TEST_F(TeethList, TheRightsOfTeethListAndTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(expectOneWindowUnderTheOpenRight("Teeth_List", QStringLiteral("TeethList"),
                                                             QStringLiteral("TeethList"), QStringLiteral("TeethList")));
    auto f = open();
    go(*f, 12);
    messages.clear();
    f->btnAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to add."));
    messages.clear();
    f->btnBrowse->click(); // refused before the dialog opens
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to edit."));
    messages.clear();
    f->btnDelPhoto->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to edit."));
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to delete."));
    EXPECT_EQ(count(QStringLiteral("DentalTeeth")), 2);
    EXPECT_EQ(colourOf(QStringLiteral("12.jpg")), yellow);
}

TEST_F(TeethList, ClosingWithAChangeAsksFirstAndScreenshots)
{
    ToolkitStart::run();
    auto f = open();
    go(*f, 12);
    browse(*f, home.file("Downloads/My Tooth Photo.PNG"));
    messages.queueAnswer(MessageButton::No);
    EXPECT_FALSE(f->close());
    EXPECT_EQ(f->db().State(), DataSetState::Edit);
    messages.queueAnswer(MessageButton::Yes);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(imagePath(12), QStringLiteral("12.jpg"));
    EXPECT_FALSE(QFileInfo::exists(stored(QStringLiteral("12.png"))));
    f.reset();

    messages.clear();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        auto g = open();
        go(*g, 12);
        EXPECT_EQ(g->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(shown(*g), yellow);
        shots[arabic] = g->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Teeth_List-%1.png").arg(arabic ? "ar" : "en")));
    }
    Vel::SetAppRightToLeft(false);
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
