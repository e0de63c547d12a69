-- A contract with a vehicle holds it: sold ("1"), or "0" and marked when the sale is a virtual one.
create trigger xsht_insert after insert on xsht when coalesce(trim(new.dph), '') <> ''
begin
    update jxs_clkc
    set zt = case when new.ywlx = '虚拟' then '0' else '1' end,
        ywlx = case when new.ywlx = '虚拟' then '虚拟' else '' end
    where dph = new.dph;
end;
