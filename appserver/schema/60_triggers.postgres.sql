-- Triggers of the dealer database (PostgreSQL). 60_triggers.sqlite.sql holds the same rules for
-- SQLite. Each trigger works row by row. Where a step can fail, its failure is reported with the
-- rule's own message; a message raised by a nested trigger (SQLSTATE P0001) passes through unchanged.
-- UPDATE OF <columns> fires when the statement names the column, whether or not the value changes.

-- Customer return approved by the head office: the archive goes (khda_delete puts the vehicle back
-- into stock), the handed-over contract becomes "returned" and its receipts are deleted. The steps
-- from 1.13.0124.01 on give the trigger its later forms.
create or replace function trg_jxs_tccl_update() returns trigger language plpgsql as $$
declare
    v_msg varchar;
begin
    if not (coalesce(old.zt, '') in ('2', '3') and new.zt = '3' and coalesce(new.shzt, '') = '1'
            and rtrim(new.tclx) = '客户退车') then
        return null;
    end if;
    begin
        v_msg := '客户档案信息删除失败！';
        delete from khda where dph = new.dph and jxsh = new.jxsh;
        v_msg := '合同收款删除失败！';
        delete from htsk
        where jxsh = new.jxsh
          and htbh in (select h.htbh from xsht h where h.dph = new.dph and h.jxsh = new.jxsh and h.zt = '4');
        v_msg := '销售合同状态更改失败！';
        update xsht set zt = '5' where dph = new.dph and jxsh = new.jxsh and zt = '4';
    exception
        when raise_exception then raise;
        when others then raise exception '%', v_msg;
    end;
    return null;
end $$;

create trigger jxs_tccl_update after update of zt, shzt on jxs_tccl for each row
execute function trg_jxs_tccl_update();

-- Archive added: the vehicle is sold; it leaves the dealer's stock.
create or replace function trg_khda_insert() returns trigger language plpgsql as $$
begin
    update clmxzk set zzxsrq = new.jdrq where dph = rtrim(new.dph);
    delete from jxs_clkc where dph = rtrim(new.dph);
    return null;
end $$;

create trigger khda_insert after insert on khda for each row execute function trg_khda_insert();

-- Archive approval state changed: nothing to do; the trigger exists so that the object is present.
create or replace function trg_khda_update() returns trigger language plpgsql as $$
begin
    return null;
end $$;

create trigger khda_update after update of zt on khda for each row execute function trg_khda_update();

-- The archive delete trigger reaches the after-sales store: connection/khda_delete.postgres.sql.
