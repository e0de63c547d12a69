-- A contract with a vehicle holds it: sold ("1"), or "0" and marked when the sale is a virtual one.
create or replace function trg_xsht_hold(p_dph varchar, p_ywlx varchar) returns void language plpgsql as $$
begin
    if coalesce(trim(p_dph), '') <> '' then
        update jxs_clkc
        set zt = case when p_ywlx = '虚拟' then '0' else '1' end,
            ywlx = case when p_ywlx = '虚拟' then '虚拟' else '' end
        where dph = p_dph;
    end if;
end $$;

create or replace function trg_xsht_insert() returns trigger language plpgsql as $$
begin
    perform trg_xsht_hold(new.dph, new.ywlx);
    return null;
end $$;

create trigger xsht_insert after insert on xsht for each row execute function trg_xsht_insert();
