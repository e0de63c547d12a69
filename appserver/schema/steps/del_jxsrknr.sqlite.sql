-- Receiving line deleted: the vehicle leaves the stock and the vehicle records.
create trigger del_jxsrknr after delete on jxsrknr
begin
    delete from jxs_clkc where dph = old.dph;
    delete from clmxzk where dph = old.dph;
end;
