// The history record's check lists and mental status boxes.
#include "client/patients/MedHistoryCodec.h"

namespace MedHistoryCodec {

// Ties the positions in stored "0"/"1" texts to the items and boxes on the screen. ListItems and
// MentalRows supply what is drawn, MentalBoxCaption names a box, and TextToTicks and TicksToText
// convert on loading and saving. Position is the sole link between a stored character and its
// meaning, so moving or inserting an entry would change what existing records say. The tables are
// built once and handed out by reference.
const QStringList &ListItems(int list)
{
    static const QStringList lists[4] = {
        {QStringLiteral("Arthritis (unknown)"), QStringLiteral("Osteoarthritis"),
         QStringLiteral("Rheumatoid arthritis"), QStringLiteral("Gout"), QStringLiteral("Lupus or “SLE”"),
         QStringLiteral("Ankylosing spondylitis"), QStringLiteral("Childhood arthritis"),
         QStringLiteral("Sjogren's syndrome"), QStringLiteral("Osteoporosis"),
         QStringLiteral("Psoriasis/psoriatic arthritis")},
        {QStringLiteral("Diabetes"), QStringLiteral("High blood pressure"), QStringLiteral("High cholesterol"),
         QStringLiteral("Hypothyroidism"), QStringLiteral("Goiter"), QStringLiteral("Cancer (type) "),
         QStringLiteral("Leukemia"), QStringLiteral("Psoriasis"), QStringLiteral("Angina"),
         QStringLiteral("Heart problems")},
        {QStringLiteral("Heart murmur"), QStringLiteral("Pneumonia"), QStringLiteral("Pulmonary embolism"),
         QStringLiteral("Asthma"), QStringLiteral("Emphysema"), QStringLiteral("Stroke"),
         QStringLiteral("Epilepsy (seizures)"), QStringLiteral("Cataracts"), QStringLiteral("Kidney disease"),
         QStringLiteral("Kidney stones")},
        {QStringLiteral("Crohn's disease"), QStringLiteral("Colitis"), QStringLiteral("Anemia"),
         QStringLiteral("Jaundice"), QStringLiteral("Hepatitis"), QStringLiteral("Stomach  or peptic ulcer"),
         QStringLiteral("Rheumatic fever"), QStringLiteral("Tuberculosis"), QStringLiteral("HIV/AIDS")},
    };
    // Returned for a list number outside 0 to 3. It is static because the function returns a
    // reference, which must stay valid after the call.
    static const QStringList none;
    return list >= 0 && list < 4 ? lists[list] : none;
}

// The rows give the order of display; the numbers give the place of storage. The two are
// independent, so a box can be shown in another row without touching stored records, as long as
// its number stays the same and is used once.
const std::vector<MentalRow> &MentalRows()
{
    static const std::vector<MentalRow> rows{
        {QStringLiteral("Appearance"), {1, 2, 3}},
        {QStringLiteral("Behavior"), {4, 5, 6, 7, 47}},
        {QStringLiteral("Speech"), {8, 9, 10, 11}},
        {QStringLiteral("Affect"), {12, 13, 14, 15}},
        {QStringLiteral("Thought Process"), {16, 17, 18, 19}},
        {QStringLiteral("Thought Content"), {20, 21, 22, 23, 24}},
        {QStringLiteral("Cognition"), {25, 26, 27, 28, 29}},
        {QStringLiteral("Insight/judgment"), {30, 31, 32}},
        {QStringLiteral("Motor exam (if needed)"), {33, 34, 35, 36}},
        {QStringLiteral("Etoh/drug Screening"), {37, 38}},
        {QStringLiteral("Impression (compared to last visit)"), {39, 40, 41, 42}},
        {QStringLiteral("plan"), {43, 44, 45, 46}},
    };
    return rows;
}

// Turns a box number, counted from 1, into its caption; a number outside 1 to 47 gives an empty
// text.
QString MentalBoxCaption(int box)
{
    // The order must follow the box numbers: entry 0 is box 1 and entry 46, "intrusive", is box
    // 47. The same word can occur twice, as "normal" does for boxes 1 and 33, so a caption doesn't
    // identify a box.
    static const char *const captions[] = {"normal",
                                           "poor self care",
                                           "well groomed",
                                           "cooperative",
                                           "guarded",
                                           "poor eye contact",
                                           "restless",
                                           "normal tone & flow",
                                           "talkative",
                                           "poverty",
                                           "long pauses",
                                           "euthymic",
                                           "cheerful",
                                           "depressed",
                                           "anxious",
                                           "organized",
                                           "circumstantial",
                                           "flight of idea",
                                           "loose associations",
                                           "preoccupation",
                                           "delusions",
                                           "obsessions",
                                           "death wishes",
                                           "worries",
                                           "grossly intact",
                                           "Grossly not intact",
                                           "orientation",
                                           "attention",
                                           "memory (short)",
                                           "good",
                                           "fair",
                                           "poor",
                                           "normal",
                                           "rigidity",
                                           "tremors",
                                           "ataxia",
                                           "-ve",
                                           "+ve",
                                           "same",
                                           "worse",
                                           "better",
                                           "change diagnosis to :",
                                           "Continue same",
                                           "psychotherapy referal",
                                           "start the following",
                                           "modify treatments to the following :",
                                           "intrusive"};
    // The bound 47 is the length of the table above. A box added there needs this limit raised
    // too, or its caption would stay empty.
    return box >= 1 && box <= 47 ? QString::fromLatin1(captions[box - 1]) : QString();
}

// The result has exactly `count` entries whatever the text's length: "101" with a count of 5 gives
// on, off, on, off, off.
QList<bool> TextToTicks(const QString &text, int count)
{
    QList<bool> ticks;
    ticks.reserve(count);
    for (int i = 0; i < count; ++i)
        ticks << (i < text.size() && text.at(i) == u'1');
    return ticks;
}

// The reverse of TextToTicks, except that the length now follows the ticks: "101" read with a
// count of 5 comes back as "10100".
QString TicksToText(const QList<bool> &ticks)
{
    QString text;
    text.reserve(ticks.size());
    for (bool t : ticks)
        text += t ? u'1' : u'0';
    return text;
}

} // namespace MedHistoryCodec
