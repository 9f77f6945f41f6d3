// The toolkit's bilingual check box: a linked control is enabled exactly while
// the box is checked (and keeps its value while disabled); Enter moves the
// focus on to the next control. It paints itself: the 16 x 16 picture of its
// `_Style` and state (named by PictureName) at the leading edge, and the text
// beside it in the label's text styles (`_TextStyle`, `_TextShade`,
// `_TextShadowPos`), with a focus frame around the text.
#pragma once

#include "BiLingualAccessors.h"
#include "TvelLabel.h"

#include <QCheckBox>
#include <QPixmap>
#include <QPointer>

enum class TxCheckBoxStyles { cbsStyle_1, cbsStyle_2, cbsStyle_3, cbsStyle_4 };

class TvelCheckBox : public QCheckBox
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TvelCheckBox(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    void setChecked(bool checked);
    QWidget *Control() const { return m_control; }
    void setControl(QWidget *control);
    TxCheckBoxStyles Style() const { return m_style; }
    void setStyle(TxCheckBoxStyles style);
    TxTextStyle TextStyle() const { return m_textStyle; }
    void setTextStyle(TxTextStyle style);
    QColor TextShade() const { return m_shade; }
    void setTextShade(const QColor &shade);
    int TextShadowPos() const { return m_shadowPos; }
    void setTextShadowPos(int offset);
    // "CheckBox1".."CheckBox4" followed by "_ON" or "_OFF".
    static QString PictureName(TxCheckBoxStyles style, bool checked);
    // The picture of a style and state: 1 a ticked box, 2 a round box with a
    // dot, 3 a sunken box with a cross, 4 a filled box.
    static QPixmap Picture(TxCheckBoxStyles style, bool checked);
    // Where the picture and the text go: the picture at the leading edge.
    QRect PictureRect() const;
    QRect TextRect() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BiLingual m_bi;
    QPointer<QWidget> m_control;
    TxCheckBoxStyles m_style = TxCheckBoxStyles::cbsStyle_1;
    TxTextStyle m_textStyle = TxTextStyle::TxNormal;
    QColor m_shade;
    int m_shadowPos = 1;
};
