#pragma once

namespace tarvik {

class ProcedureRegistry;

// The saves and deletions of what follows a vehicle order, each in the caller's write transaction
// and refused (nothing written) when the document's state moved on meanwhile. Documents are JSON
// text {"new": bool, "header": {column: value}, "lines": [{column: value}, ...]}; the calling
// session's dealer, when it has one, must own the document.
//   sp_savedhbg (doc)            a discount request of an order (header jhzyh): written while the
//       order is not past "1" and the request, when it exists, is "1"; state "1"; lines replaced.
//   wx_deldhbg (jhzyh)           removes a discount request with its lines; a confirmed one ("2") stays.
//   sp_savefysq (kind, doc)      a fee application, kind "wlyy" (wlyysqml) or "khzc" (khzcsqml), of an
//       order (header xszyh): written while the order and the application are "0"; state "0".
//   sp_savedbml (doc)            a transfer with its vehicle lines: a new one is numbered like
//       sp_getzyh 'dbml' with the server's month; a loaded one is written only while "0" and sent by
//       the dealer; state "0", cls the number of lines; with "approve" a saved transfer is written
//       in "1" with its approver (shr, shsj). One row: zyh.
//   wx_deldbml (zyh)             removes a transfer with its lines while "0" or "1".
//   sp_savetcclml (doc)          a new return with its lines, numbered like sp_get_shortzyh 'tcclml'
//       with the server's month; state "1", dated by the server, carrying the dealer. One row: zyh.
//   wx_deltcclml (zyh)           removes a return with its lines while "1".
void registerOrderFollowUpProcedures(ProcedureRegistry& registry);

} // namespace tarvik
