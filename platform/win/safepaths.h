#pragma once

// Text that any operator can write (a name in a table, a stored attachment path) joined into a
// path or an address stays where the program means it to go: a name under its folder, an address
// on its server. What would lead elsewhere is refused with the reason in the operator's words.
//
//   const QString file = JoinUnderFolder(folder, wjm, &why);    // empty: refused
//   const QUrl url = UrlOnHost(dm->ServerAddress, stored, &why); // invalid: refused

#include <QString>
#include <QUrl>

namespace tarvik {

// The path of `name` inside `folder` ("\" counts as "/", as on the workstations the names come from);
// empty, with the reason in *why, for a name that is empty, holds a control character, is absolute
// ("/x", "\x", "C:", "\\server"), or climbs out with "..".
QString JoinUnderFolder(const QString& folder, const QString& name, QString* why = nullptr);

// "http://" + host + path, as an address that stays on that host: an invalid address, with the
// reason in *why, when the host is no plain host (with its port) or the path would change the host,
// the port or add a user ("@other/…", ":81/…", "x.org/…" without a "/" before it). The address is
// built from its parts, so what is handed on cannot be read otherwise.
QUrl UrlOnHost(const QString& host, const QString& path, QString* why = nullptr);

} // namespace tarvik
