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
