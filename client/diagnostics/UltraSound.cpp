// The ultrasound report form.
#include "client/diagnostics/UltraSound.h"

#include "client/core/RightsChecks.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/Rep_439.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelLabel.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace diagnostics;

namespace {

// Adds the ultrasound report's text boxes to the shared radiology window and supplies its texts,
// Open right and print step. Captions, database columns, memos and report texts are tied together
// by position alone, so one index must mean the same entry in all four. The constructor binds each
// memo to its column, and fillTexts later reads the same columns back from the dataset, not from
// the memos.
struct MemoCaption
{
    const char *english;
    const char *arabic;
};

// Fewer rows than UltraSoundTextCount would still compile and leave the last captions empty, so a
// new column needs its row here at the same position.
const MemoCaption captions[UltraSoundTextCount] = {
    {"Liver :", "الكبد :"},
    {"Gall Bladder :", "المرارة :"},
    {"LF.Kidney :", "الكلية اليسرى :"},
    {"Rt.Kidney :", "الكلية اليمنى :"},
    {"Pancreas :", "البنكرياس :"},
    {"Spleen :", "الطحال :"},
    {"Others :", "أخرى :"},
    {"Conclusion :", "الخلاصة :"},
};

} // namespace

TUltraSoundForm::TUltraSoundForm(int number, Currency patient, QWidget *parent)
    : TRadiologyForm(DiagnosticKind::UltraSound, number, patient, QStringLiteral("UltraSoundForm"),
                     QStringLiteral("UltraSound"), QStringLiteral("الرنين المغناطيسى"), parent)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < UltraSoundTextCount; ++i) {
        const QString column = QLatin1String(UltraSoundTextColumns[size_t(i)]);
        auto *label = Captioned<TvelLabel>(this, QStringLiteral("lb") + column, QString::fromUtf8(captions[i].english),
                                           QString::fromUtf8(captions[i].arabic));
        TDbMemo *memo = boundMemo(QStringLiteral("x") + column, column, UltraSoundTextLength);
        memo->setMinimumHeight(54);
        Memos[size_t(i)] = memo;
        // Two memos side by side, each label one row above its memo: i = 5 puts the label in row
        // 4, column 1, and the memo in row 5.
        const int row = (i / 2) * 2, col = i % 2;
        grid->addWidget(label, row, col);
        grid->addWidget(memo, row + 1, col);
    }
    content()->addLayout(grid, 1);
    resize(720, 640);
}

void TUltraSoundForm::fillTexts(RadiologyReport &report)
{
    for (int i = 0; i < UltraSoundTextCount; ++i)
        report.texts[size_t(i)] = db().FieldByName(QLatin1String(UltraSoundTextColumns[size_t(i)])).AsString();
}

bool TUltraSoundForm::mayOpen() const
{
    return HasPermission(QStringLiteral("UltraSound"), u"Open");
}

void TUltraSoundForm::print(int number)
{
    PrintRep439(number);
}

void ShowUltraSound(int record, Currency patient)
{
    // The patient arrives as p instead of being captured, because the shared opener may have to
    // ask for one first.
    ShowRadiologyForm(DiagnosticKind::UltraSound, patient,
                      [record](Currency p) -> TRadiologyForm * { return new TUltraSoundForm(record, p); });
}
