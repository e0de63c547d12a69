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

-- Archive deleted: the vehicle goes back into the dealer's stock from its vehicle record and, while
-- archives go to the after-sales system (D9 "1"), it leaves that system with its customer. Step
-- 1.13.0409.01 gives the trigger its later form.
create or replace function trg_khda_delete() returns trigger language plpgsql as $$
begin
    begin
        insert into jxs_clkc (xszyh, ydh, dph, wlh, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, pzlx, xzj, ns, scrq,
                              ysrksj, kw, jxsh, fgsh, yjxsh, bz)
        select c.xszyh, c.ydh, c.dph, c.wlh, c.cx, c.xh, c.ys, c.fdjh, c.bsxh, c.hgzh, c.pch, c.jj, c.pzlx,
               c.xzj, c.ns, c.scrq, c.jxsysrq, c.kw, c.jxsh, coalesce(old.fgsh, ''), c.yjxsh, c.memo
        from clmxzk c
        where c.dph = old.dph;
    exception
        when raise_exception then raise;
        when others then raise exception '%', '经销商库存信息增加失败！';
    end;
    begin
        update clmxzk set zt = '7', zzxsrq = '' where dph = old.dph;
    exception
        when raise_exception then raise;
        when others then raise exception '%', '车辆总库更新失败！';
    end;
    if exists (select 1 from cssz where bh = 'D9' and mc = '1') then
        begin
            delete from t_khxx
            where fwzh = old.jxsh and fc = coalesce(old.fgsh, '')
              and khh in (select v.khh from t_clxx v where v.dph = old.dph);
            delete from t_clxx where dph = old.dph;
        exception
            when others then raise exception '%', '售后客户信息删除失败！';
        end;
    end if;
    return null;
end $$;

create trigger khda_delete after delete on khda for each row execute function trg_khda_delete();
