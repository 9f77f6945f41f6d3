// Keyboard layouts activated by their Windows names: "00000401" (Arabic) for
// right-to-left input and "00000409" (English) for left-to-right input. The
// running program uses the X11 implementation when its display offers both
// layouts as XKB groups; offscreen and in tests a recording stand-in takes the
// activations and remembers them.
#pragma once

#include <QString>
#include <QStringList>

class KeyboardLayouts
{
public:
    enum class Language { Unknown, Arabic, English };

    virtual ~KeyboardLayouts() = default;
    // Activates the layout; false (reason in `error`) for an unknown name or a
    // layout the keyboard lacks.
    virtual bool activate(const QString &layoutName, QString *error = nullptr) = 0;
    // The name last activated, empty before the first activation.
    virtual QString active() const = 0;

    // The language a Windows layout name stands for.
    static Language languageOf(const QString &layoutName);

    // The layouts in use: the installed ones, else the X11 layouts when the
    // display has both, else a process-wide recording stand-in.
    static KeyboardLayouts &current();
    // Installs layouts (not owned); nullptr goes back to the choice above.
    // Answers the layouts installed before.
    static KeyboardLayouts *install(KeyboardLayouts *layouts);
};

// Takes activations without touching any keyboard and records them in order.
class RecordingKeyboardLayouts : public KeyboardLayouts
{
public:
    bool activate(const QString &layoutName, QString *error = nullptr) override;
    QString active() const override { return m_activations.isEmpty() ? QString() : m_activations.last(); }
    const QStringList &activations() const { return m_activations; }
    void clear() { m_activations.clear(); }

private:
    QStringList m_activations;
};
