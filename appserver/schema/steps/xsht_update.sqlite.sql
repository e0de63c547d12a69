-- The contract's vehicle changed: the old one is free again ("0"), the new one is held as on insert.
create trigger xsht_update_dph after update of dph on xsht
begin
    update jxs_clkc set zt = '0' where dph = old.dph and coalesce(trim(old.dph), '') <> '';
    update jxs_clkc
    set zt = case when new.ywlx = '虚拟' then '0' else '1' end,
        ywlx = case when new.ywlx = '虚拟' then '虚拟' else '' end
    where dph = new.dph and coalesce(trim(new.dph), '') <> '';
end;

-- The kind of sale changed: the vehicle is held anew.
create trigger xsht_update_ywlx after update of ywlx on xsht
begin
    update jxs_clkc
    set zt = case when new.ywlx = '虚拟' then '0' else '1' end,
        ywlx = case when new.ywlx = '虚拟' then '虚拟' else '' end
    where dph = new.dph and coalesce(trim(new.dph), '') <> '';
end;
