// One column of a data grid: the field it shows, its title, width, colours
// and the Arabic and English twins of its field, title, font and alignment.
// The grid applies the twins of its language; the column only keeps them.
#pragma once

#include "platform/dataset/Field.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <optional>

// The keyboard layout a column asks for when it is entered.
enum class TxColumnKeyboard { kxSystem, kxArabic, kxEnglish, kxBiDiMode };
enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
// The property names a grid's columns are stored under: the Qal grid's
// ("BiDiField.FieldName_a", "Title.Caption_a") or the Vel grid's
// ("_BiDiField.FieldName_a", "Title._Caption_a", "_AutoSize").
enum class GridColumnNames { Qal, Vel };

class GridColumn
{
public:
    // The field binding of each language.
    QString FieldName_a, FieldName_e;
    TextAlignment Align_a = TextAlignment::RightJustify;
    TextAlignment Align_e = TextAlignment::LeftJustify;
    QFont Font_a, Font_e;
    TxColumnKeyboard Keyboard = TxColumnKeyboard::kxSystem;

    // The title of each language; a blank caption keeps the title as it is.
    QString Caption_a, Caption_e;
    QFont TitleFont_a, TitleFont_e;

    // What the column shows now.
    QString FieldName;
    QString Caption;
    QFont Font;
    QFont TitleFont;
    TextAlignment Alignment = TextAlignment::LeftJustify;
    Qt::Alignment TitleAlignment = Qt::AlignLeft | Qt::AlignVCenter;

    bool Visible = true;
    bool ReadOnly = false;
    bool AutoSize = false;
    bool TotalValue = false;
    // A Boolean column drawn as marks: "P" (a check mark in the symbol font)
    // for True, "O" (a cross) for False, whatever texts its field gives.
    bool CheckMarks = false;
    std::optional<QColor> Color; // unset: the grid's colour rule
    std::optional<QColor> TitleColor; // unset: the grid's title rule
    std::optional<QColor> FontColor; // unset: the grid's text colour
    QStringList PickList;
    int DropDownRows = 7;
    TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
    // Shown on a right click in the column's title or cells; null once freed.
    QPointer<QMenu> PopupMenu;

    // Width in pixels; unset: derived from the field's display width.
    int Width() const { return m_width.value_or(64); }
    bool WidthAssigned() const { return m_width.has_value(); }
    void SetWidth(int width)
    {
        if (width >= 0)
            m_width = width;
    }

    // The caption shown: the title's, else the field name.
    QString EffectiveCaption() const { return Caption.isEmpty() ? FieldName : Caption; }

private:
    std::optional<int> m_width;
};
