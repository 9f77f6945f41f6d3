// The folding behind the ARABIC_CI_AI collation and the T-SQL LIKE: two texts
// are equal when their folded forms are. Folding lowers Latin case, drops Latin
// accents, drops the Arabic diacritics (U+064B..U+065F, U+0670) and the tatweel
// (U+0640), and turns alef with madda or hamza (and alef wasla) into bare alef.
#pragma once

#include <QString>

namespace sql {

QString arabicFold(QStringView text);
// Folded form of one character; a null QChar when the character is ignored.
QChar arabicFoldChar(QChar c);
// <0, 0, >0 as the folded texts compare; trailing blanks are ignored.
int arabicCompare(QStringView a, QStringView b);
// T-SQL LIKE: "%" any run, "_" one character, "[abc]", "[a-f]", "[^a]" classes,
// `escape` (when not null) makes the next character literal. Folds as above.
bool tsqlLike(QStringView pattern, QStringView text, QChar escape = QChar());

} // namespace sql
