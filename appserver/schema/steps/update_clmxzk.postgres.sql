-- Vehicle record changed: the warehouse stock, the dealer stock and the customer archive of the vehicle
-- follow. One trigger per group of columns, so that only what the statement sets is copied.
create or replace function trg_update_clmxzk_kc() returns trigger language plpgsql as $$
begin
    update kcclnr set scyt = new.scyt, rkrq = new.rkrq, fdjh = new.fdjh where dph = new.dph;
    return null;
end $$;

create trigger update_clmxzk_kc after update of scyt, rkrq, fdjh on clmxzk for each row
execute function trg_update_clmxzk_kc();

create or replace function trg_update_clmxzk_fdjh() returns trigger language plpgsql as $$
begin
    update jxs_clkc set fdjh = new.fdjh where dph = new.dph;
    update khda set fdjh = new.fdjh where dph = new.dph;
    return null;
end $$;

create trigger update_clmxzk_fdjh after update of fdjh on clmxzk for each row
execute function trg_update_clmxzk_fdjh();

create or replace function trg_update_clmxzk_bfllx() returns trigger language plpgsql as $$
begin
    update khda set bfllx = new.bfllx where dph = new.dph;
    return null;
end $$;

create trigger update_clmxzk_bfllx after update of bfllx on clmxzk for each row
execute function trg_update_clmxzk_bfllx();

-- Sold ("1" -> "8"): the vehicle leaves the warehouse stock.
create or replace function trg_update_clmxzk_zt() returns trigger language plpgsql as $$
begin
    if old.zt = '1' and new.zt = '8' then
        delete from kcclnr where dph = new.dph;
    end if;
    return null;
end $$;

create trigger update_clmxzk_zt after update of zt on clmxzk for each row execute function trg_update_clmxzk_zt();
