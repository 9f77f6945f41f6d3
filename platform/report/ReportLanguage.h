// The language a template is read in: Arabic texts run right to left, English
// left to right. Texts of a template may be given once or as {"a": ..., "e": ...}.
#pragma once

enum class ReportLanguage { Arabic, English };
