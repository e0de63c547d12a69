-- The used-car sales and finance lists read a dealer's deals (the dealer compared without trailing
-- blanks) ordered by sale and deal number: with these indexes the rows come in order from the index
-- instead of a sort of every wide deal row, which spills to temporary files on a large list; a deal
-- found by dealer and number uses the second one as well.
create index if not exists ix_esc_jy_dealer_zyh1_zyh on esc_jy (rtrim(jxsh), zyh1, zyh);
create index if not exists ix_esc_jy_dealer_zyh on esc_jy (rtrim(jxsh), zyh);
