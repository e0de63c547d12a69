-- Lookups by chassis number and note number that receiving makes for every vehicle: the receiving
-- triggers look for the vehicle's stock row and record, the import for a vehicle received before.
create index if not exists ix_jxs_clkc_dph on jxs_clkc (dph);
create index if not exists ix_clmxzk_dph on clmxzk (dph);
create index if not exists ix_jxsrknr_dph on jxsrknr (dph);
create index if not exists ix_jxsrknr_zyh on jxsrknr (zyh);
create index if not exists ix_jxsrkml_zyh on jxsrkml (zyh);
