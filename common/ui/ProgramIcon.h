// The programs' own icons: HalvoranClient's and HalvoranSvr's pictures, kept
// as SVG in the resources and drawn at the sizes window titles, task bars,
// the screens' frames and the notification area ask for.
#pragma once

#include <QIcon>
#include <QList>

enum class HalvoranProgram { Client, Server };

// The sizes, in pixels, each icon is drawn at.
QList<int> ProgramIconSizes();
// The program's icon, one picture per size of ProgramIconSizes; a null icon
// only when its picture is missing from the resources.
QIcon ProgramIcon(HalvoranProgram program);
// Makes the program's icon the application's, so every window and the tray
// icon made afterwards show it.
void SetProgramIcon(HalvoranProgram program);
