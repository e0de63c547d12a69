#pragma once

namespace tarvik {

class ProcedureRegistry;

// New sales outlets of deployment types 1 and 2, in the caller's write transaction.
//   sp_newfgs_d (doc)   doc {"row": {column: value}} of jxs_fgs (photo columns are not taken). The
//       calling session's dealer (else the row's jxsh) owns the outlet. An empty outlet number, or
//       one the dealer already has (trimmed), is refused. The outlet is inserted and every dealer
//       parameter row (jxs_cssz) of the template dealer "888888" is copied for the dealer and the
//       new outlet (bh, mc, memo, bz, cp kept); a failing copy is refused with "经销商参数保存失败！",
//       so that no outlet stands without its parameters. One row: fgsh.
void registerOutletProcedures(ProcedureRegistry& registry);

} // namespace tarvik
