-- The stock list reads a dealer's stock rows ordered by receiving time: with this index the rows come
-- in order from the index instead of a sort of every wide row (which spills to temporary files on a
-- large stock), and the dealer's rows are found without a scan of every dealer's stock.
create index if not exists ix_jxs_clkc_jxsh_ysrksj on jxs_clkc (jxsh, ysrksj);
