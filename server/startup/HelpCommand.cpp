// The server's options on standard output.
#include "server/startup/HelpCommand.h"

#include <QTextStream>

// Recognises a request for help and prints a fixed text. The text comes from ServerOptionsText,
// apart from the printing, so it can be had without a stream. It is written by hand and not built
// from the code that reads the options, so a new or changed option has to be entered here as well.
bool IsHelpCommand(const QStringList &arguments)
{
    // mid(1) skips the program's own name. The comparison is exact and case-sensitive: "--HELP"
    // and "--help=all" do not match.
    for (const QString &a : arguments.mid(1)) {
        if (a == QLatin1String("--help") || a == QLatin1String("-help") || a == QLatin1String("-h")
            || a == QLatin1String("-?"))
            return true;
    }
    return false;
}

QString ServerOptionsText()
{
    // Each description starts after 22 characters of option text or blanks; a new entry has to
    // keep to that, since the text is printed as it stands.
    return QStringLiteral("Usage: HalvoranSvr [options]\n"
                          "The Halvoran application server. Without a command it serves the database named in\n"
                          "its settings file (HalvoranSvr.ini in its home folder), with its tray window on a\n"
                          "desktop and without windows elsewhere.\n"
                          "\n"
                          "Options:\n"
                          "  --home DIR          the server's home folder: its settings file, database, logs,\n"
                          "                      backups and certificate (default: the folder named by\n"
                          "                      HALVORAN_HOME, else the program's own folder)\n"
                          "  --listen ADDRESS    serve on that address only (default: every address)\n"
                          "  -platform NAME      the window platform; offscreen or minimal runs without windows\n"
                          "\n"
                          "Commands (each ends the program when done):\n"
                          "  --fingerprint       print the SHA-256 fingerprint of the certificate the server\n"
                          "                      shows its clients, for a workstation to compare\n"
                          "  --create-database NAME --admin-group GROUP --admin-user USER\n"
                          "                      make the database without windows; the user's password is\n"
                          "                      read from the first line of standard input (its confirmation\n"
                          "                      from the second, when given)\n"
                          "  --help, -h          print these options\n");
}

int RunHelpCommand(QTextStream &output)
{
    output << ServerOptionsText();
    // Flushed here, so the text is out before the caller goes on to end the program.
    output.flush();
    return 0;
}
