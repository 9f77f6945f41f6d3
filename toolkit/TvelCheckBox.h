// The toolkit's bilingual check box: a linked control is enabled exactly while
// the box is checked (and keeps its value while disabled); Enter moves the
// focus on to the next control. `_Style` picks one of four picture sets,
// named by PictureName.
#pragma once

#include "BiLingualAccessors.h"
#include "TvelLabel.h"

#include <QCheckBox>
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
    void setTextStyle(TxTextStyle style);
    // "CheckBox1".."CheckBox4" followed by "_ON" or "_OFF".
    static QString PictureName(TxCheckBoxStyles style, bool checked);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BiLingual m_bi;
    QPointer<QWidget> m_control;
    TxCheckBoxStyles m_style = TxCheckBoxStyles::cbsStyle_1;
    TxTextStyle m_textStyle = TxTextStyle::TxNormal;
};
