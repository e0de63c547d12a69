#pragma once

namespace tarvik {

class ProcedureRegistry;

// The dealer parameters a settings form keeps (jxs_cssz), written one code at a time, so that the
// function rights of the call's first argument (writerights.txt: "exec sp_jxs_cssz(DXFS)") decide
// which codes an operator may write without the base settings' right that holds the table itself.
//   sp_jxs_cssz (bh, 'put', fgsh, column, value, outlets)
//       inserts the session's dealer's row of the code for the branch fgsh with the value in column
//       "mc" or "memo"; with outlets "1", the same row for every outlet of the dealer as well;
//   sp_jxs_cssz (bh, 'update', fgsh, value)
//       sets the value (mc) of that row;
//   sp_jxs_cssz (bh, 'delete', fgsh, outlets)
//       deletes that row; with outlets "1", the code's rows of every branch of the dealer.
// The dealer is always the session's own. One transaction (that of the call, or of its batch).
void registerSystemSettingsProcedures(ProcedureRegistry& registry);

} // namespace tarvik
