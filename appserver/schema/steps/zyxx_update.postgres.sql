-- Staff changed: the dealer's operator of the same person follows. One trigger per column so that
-- only the columns the statement sets are copied.
create or replace function trg_zyxx_update_fgsh() returns trigger language plpgsql as $$
begin
    update czy_jxs set fgsh = new.fgsh where jxsh = new.fwzh and czymc = new.zymc;
    return null;
end $$;

create trigger zyxx_update_fgsh after update of fgsh on zyxx for each row
execute function trg_zyxx_update_fgsh();

create or replace function trg_zyxx_update_zw() returns trigger language plpgsql as $$
begin
    update czy_jxs set czyzw = trim(new.zw) where jxsh = new.fwzh and czydm = new.zydm;
    return null;
end $$;

create trigger zyxx_update_zw after update of zw on zyxx for each row execute function trg_zyxx_update_zw();

create or replace function trg_zyxx_update_zymc() returns trigger language plpgsql as $$
begin
    update czy_jxs set czymc = new.zymc where jxsh = new.fwzh and czydm = new.zydm;
    return null;
end $$;

create trigger zyxx_update_zymc after update of zymc on zyxx for each row
execute function trg_zyxx_update_zymc();

create or replace function trg_zyxx_update_zt() returns trigger language plpgsql as $$
begin
    update czy_jxs set zt = new.zt where jxsh = new.fwzh and czydm = new.zydm;
    return null;
end $$;

create trigger zyxx_update_zt after update of zt on zyxx for each row execute function trg_zyxx_update_zt();
