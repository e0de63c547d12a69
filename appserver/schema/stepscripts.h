#pragma once

// The scripts of this folder that steps run (OpKind::Script, triggerScript): "steps/x" is
// steps/x.<dialect>.sql where there is one, else steps/x.sql; "layer/" every script of the subfolder
// for the dialect, in name order.
#include <QString>

namespace tarvik {

class Database;

namespace schema {

// The text of one script for the dialect, as it stands in its file.
QString scriptText(Database& db, const QString& name);
// Runs one script, or every script of a subfolder, written as the base scripts are (translated for
// PostgreSQL).
void runScript(Database& db, const QString& name);

} // namespace schema
} // namespace tarvik
