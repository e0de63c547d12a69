-- Receipt released ("0" -> "1") or taken back ("1" -> "0"): its stock rows (except booked ones) and
-- its lines follow.
create or replace function trg_jxsrkml_update() returns trigger language plpgsql as $$
declare
    v_zt varchar;
begin
    if old.zt = '0' and new.zt = '1' then
        v_zt := '0';
    elsif old.zt = '1' and new.zt = '0' then
        v_zt := '4';
    else
        return null;
    end if;
    update jxs_clkc set zt = v_zt where xszyh = new.zyh and zt <> '1';
    update jxsrknr set zt = v_zt where zyh = new.zyh;
    return null;
end $$;

create trigger jxsrkml_update after update of zt on jxsrkml for each row
execute function trg_jxsrkml_update();
