-- Triggers of the dealer database (PostgreSQL). 60_triggers.sqlite.sql holds the same rules for
-- SQLite. Each trigger works row by row. Where a step can fail, its failure is reported with the
-- rule's own message; a message raised by a nested trigger (SQLSTATE P0001) passes through unchanged.
-- UPDATE OF <columns> fires when the statement names the column, whether or not the value changes.

-- Receiving line added: the vehicle goes into the dealer's stock as "in transit" (zt 3) and gets a
-- vehicle record, unless it already has them.
create or replace function trg_ins_jxsrknr() returns trigger language plpgsql as $$
declare
    m record;
    v_wlh varchar := rtrim(new.wlh);
    v_jxsh varchar;
    v_jxsjc varchar;
    p record;
begin
    select * into m from jxsrkml where zyh = new.zyh limit 1;
    v_jxsh := rtrim(m.jxsh);
    select jxsjc into v_jxsjc from jxsk where jxsh = v_jxsh limit 1;
    select xsj, zdxsj, xsjlj, wddbj into p from pzjg where wlh = v_wlh limit 1;

    if not exists (select 1 from jxs_clkc where dph = new.dph) then
        insert into jxs_clkc (xszyh, dph, wlh, pp, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, jxsh, fgsh, zt, ysr,
                              ysrksj, ck, kw, scrq, xsy, pzlx, xzj, ns, ydh, ydrq, fph, bz, yjxsh, sfxyc,
                              fklx, ghdw, xsj, zdxsj, xsjlj, wddbj, ddrq, jcr, jcrq, ysfs, sch, bsh, jkgd,
                              jksjd, sffprq)
        values (new.zyh, new.dph, v_wlh, new.pp, new.cx, new.xh, new.clys, new.fdjh, new.bsxh, new.hgzh, m.pch,
                new.jj, v_jxsh, new.fgsh, '3', m.jhy, new.kdrq, m.ck, rtrim(new.kw), new.scrq, new.xsy,
                new.pzlx, new.xzj, new.ns, m.ydh, m.rkrq, new.fph, new.memo, new.yjxsh, new.sfxyc, new.fklx,
                m.ghdw, p.xsj, p.zdxsj, p.xsjlj, p.wddbj, new.ddrq, new.jcr, new.jcrq, new.ysfs, new.sch,
                new.bsh, new.jkgd, new.jksjd, new.sffprq);
    end if;

    if not exists (select 1 from clmxzk where dph = new.dph) then
        insert into clmxzk (szck, xszyh, dph, wlh, pp, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, pzlx, kw, scrq,
                            jxsh, fgsh, jxsysrq, xzj, ns, ydh, memo, yjxsh, sfxyc, fklx, ghdw, jxsjc, UpdateRQ,
                            xsj, sffprq)
        values (m.ck, new.zyh, new.dph, v_wlh, new.pp, new.cx, new.xh, new.clys, new.fdjh, new.bsxh, new.hgzh,
                m.pch, new.jj, new.pzlx, rtrim(new.kw), new.scrq, v_jxsh, new.fgsh, new.kdrq, new.xzj, new.ns,
                m.ydh, new.memo, new.yjxsh, new.sfxyc, new.fklx, m.ghdw, v_jxsjc,
                to_timestamp(sys_stamp(), 'YYYYMMDDHH24MISS')::timestamp, p.xsj, new.sffprq);
    end if;
    return null;
end $$;

create trigger ins_jxsrknr after insert on jxsrknr for each row execute function trg_ins_jxsrknr();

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
