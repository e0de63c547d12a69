-- Triggers of the dealer database (SQLite). 60_triggers.postgres.sql holds the same rules for
-- PostgreSQL. Each trigger works row by row. A refusal is raised with RAISE(ABORT, ...), which undoes
-- the statement that fired the trigger and hands its text to the client as the server's error.
-- UPDATE OF <columns> fires when the statement names the column, whether or not the value changes.

-- Customer return approved by the head office: the archive goes (khda_delete puts the vehicle back
-- into stock), the handed-over contract becomes "returned" and its receipts are deleted. The steps
-- from 1.13.0124.01 on give the trigger its later forms.
create trigger jxs_tccl_update after update of zt, shzt on jxs_tccl
when coalesce(old.zt, '') in ('2', '3') and new.zt = '3' and coalesce(new.shzt, '') = '1'
     and rtrim(new.tclx) = '客户退车'
begin
    delete from khda where dph = new.dph and jxsh = new.jxsh;
    delete from htsk
    where jxsh = new.jxsh
      and htbh in (select h.htbh from xsht h where h.dph = new.dph and h.jxsh = new.jxsh and h.zt = '4');
    update xsht set zt = '5' where dph = new.dph and jxsh = new.jxsh and zt = '4';
end;

-- Archive added: the vehicle is sold; it leaves the dealer's stock.
create trigger khda_insert after insert on khda
begin
    update clmxzk set zzxsrq = new.jdrq where dph = rtrim(new.dph);
    delete from jxs_clkc where dph = rtrim(new.dph);
end;

-- Archive approval state changed: nothing to do; the trigger exists so that the object is present.
create trigger khda_update after update of zt on khda
begin
    select 1 where 0;
end;

-- Archive deleted: the vehicle goes back into the dealer's stock from its vehicle record and, while
-- archives go to the after-sales system (D9 "1"), it leaves that system with its customer. A value the
-- stock row cannot hold refuses the delete, as the stock insert would fail on a server that checks
-- column widths. Step 1.13.0409.01 gives the trigger its later form.
create trigger khda_delete after delete on khda
begin
    select raise(abort, '经销商库存信息增加失败！')
    from clmxzk c
    where c.dph = old.dph
      and (length(rtrim(c.xszyh)) > 10 or length(rtrim(c.jxsh)) > 10 or length(rtrim(c.bsxh)) > 10
           or length(rtrim(c.memo)) > 100);

    insert into jxs_clkc (xszyh, ydh, dph, wlh, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, pzlx, xzj, ns, scrq,
                          ysrksj, kw, jxsh, fgsh, yjxsh, bz)
    select c.xszyh, c.ydh, c.dph, c.wlh, c.cx, c.xh, c.ys, c.fdjh, c.bsxh, c.hgzh, c.pch, c.jj, c.pzlx, c.xzj,
           c.ns, c.scrq, c.jxsysrq, c.kw, c.jxsh, coalesce(old.fgsh, ''), c.yjxsh, c.memo
    from clmxzk c
    where c.dph = old.dph;

    update clmxzk set zt = '7', zzxsrq = '' where dph = old.dph;

    delete from t_khxx
    where exists (select 1 from cssz where bh = 'D9' and mc = '1')
      and fwzh = old.jxsh and fc = coalesce(old.fgsh, '')
      and khh in (select v.khh from t_clxx v where v.dph = old.dph);
    delete from t_clxx where exists (select 1 from cssz where bh = 'D9' and mc = '1') and dph = old.dph;
end;
