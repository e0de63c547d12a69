-- The contract's vehicle changed: the old one is free again ("0"), the new one is held as on insert.
create or replace function trg_xsht_update_dph() returns trigger language plpgsql as $$
begin
    if coalesce(trim(old.dph), '') <> '' then
        update jxs_clkc set zt = '0' where dph = old.dph;
    end if;
    perform trg_xsht_hold(new.dph, new.ywlx);
    return null;
end $$;

create trigger xsht_update_dph after update of dph on xsht for each row execute function trg_xsht_update_dph();

-- The kind of sale changed: the vehicle is held anew.
create or replace function trg_xsht_update_ywlx() returns trigger language plpgsql as $$
begin
    perform trg_xsht_hold(new.dph, new.ywlx);
    return null;
end $$;

create trigger xsht_update_ywlx after update of ywlx on xsht for each row execute function trg_xsht_update_ywlx();
