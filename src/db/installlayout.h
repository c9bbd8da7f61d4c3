#pragma once

#include <QString>

// Where the files that ship with the programs are. An installed program
// finds them relative to its own folder (bin/../lib/<architecture>/tavrel for the SQLite
// LIKE extension, bin/../share/tavrel for the templates), wherever the
// installation was put; a program run from the build tree finds them where
// the build and the source tree keep them.

// Folder of the running program's executable.
QString ProgramFolder();

// The SQLite LIKE extension this program ships (absolute path): the
// installed one beside the program, else the one of the build tree.
QString SqliteLikeExtensionPath();
// Whether the extension lies in the installed layout beside the program.
bool LikeExtensionInstalled();

// The folder of the shipped document templates: the installed one beside
// the program, else the source tree's templates/.
QString ShippedTemplatesFolder();

// The README: the installed one (share/doc/tavrel) beside the program, else
// the source tree's.
QString ReadmeFile();

// The extension path that a data source stores: one that stays valid when
// a build tree is rebuilt elsewhere or removed. That is the installed
// extension, or, for a program run from the build tree, the per-user copy,
// brought up to date with the shipped one first. When the copy cannot be
// written the shipped path is returned and `error` tells why.
QString StableLikeExtension(QString *error = nullptr);

// The per-user copy: <XDG_DATA_HOME>/Tavrel/lib/<extension file name>.
QString UserLikeExtensionCopy();
// Makes the per-user copy equal to the shipped extension. The new content
// is written beside it and renamed over it, so that a process that has the
// old one loaded keeps using it. False with the reason in `error`.
bool RefreshUserLikeExtension(QString *error = nullptr);
