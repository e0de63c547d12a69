-- Receiving line added: the vehicle goes into the dealer's stock as "in transit" (zt 3) and gets a
-- vehicle record, unless it already has them.
create trigger ins_jxsrknr after insert on jxsrknr
begin
    insert into jxs_clkc (xszyh, dph, wlh, pp, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, jxsh, fgsh, zt, ysr,
                          ysrksj, ck, kw, scrq, xsy, pzlx, xzj, ns, ydh, ydrq, fph, bz, yjxsh, sfxyc, fklx,
                          ghdw, xsj, zdxsj, xsjlj, wddbj, ddrq, jcr, jcrq, ysfs, sch, bsh, jkgd, jksjd, sffprq)
    select new.zyh, new.dph, rtrim(new.wlh), new.pp, new.cx, new.xh, new.clys, new.fdjh, new.bsxh, new.hgzh,
           m.pch, new.jj, rtrim(m.jxsh), new.fgsh, '3', m.jhy, new.kdrq, m.ck, rtrim(new.kw), new.scrq,
           new.xsy, new.pzlx, new.xzj, new.ns, m.ydh, m.rkrq, new.fph, new.memo, new.yjxsh, new.sfxyc,
           new.fklx, m.ghdw,
           (select p.xsj from pzjg p where p.wlh = rtrim(new.wlh) limit 1),
           (select p.zdxsj from pzjg p where p.wlh = rtrim(new.wlh) limit 1),
           (select p.xsjlj from pzjg p where p.wlh = rtrim(new.wlh) limit 1),
           (select p.wddbj from pzjg p where p.wlh = rtrim(new.wlh) limit 1),
           new.ddrq, new.jcr, new.jcrq, new.ysfs, new.sch, new.bsh, new.jkgd, new.jksjd, new.sffprq
    from (select 1) one
    left join (select * from jxsrkml where zyh = new.zyh limit 1) m on 1 = 1
    where not exists (select 1 from jxs_clkc k where k.dph = new.dph);

    insert into clmxzk (szck, xszyh, dph, wlh, pp, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, pzlx, kw, scrq,
                        jxsh, fgsh, jxsysrq, xzj, ns, ydh, memo, yjxsh, sfxyc, fklx, ghdw, jxsjc, UpdateRQ,
                        xsj, sffprq)
    select m.ck, new.zyh, new.dph, rtrim(new.wlh), new.pp, new.cx, new.xh, new.clys, new.fdjh, new.bsxh,
           new.hgzh, m.pch, new.jj, new.pzlx, rtrim(new.kw), new.scrq, rtrim(m.jxsh), new.fgsh, new.kdrq,
           new.xzj, new.ns, m.ydh, new.memo, new.yjxsh, new.sfxyc, new.fklx, m.ghdw,
           (select d.jxsjc from jxsk d where d.jxsh = rtrim(m.jxsh) limit 1),
           substr(sys_stamp(), 1, 4) || '-' || substr(sys_stamp(), 5, 2) || '-' || substr(sys_stamp(), 7, 2)
               || ' ' || substr(sys_stamp(), 9, 2) || ':' || substr(sys_stamp(), 11, 2) || ':'
               || substr(sys_stamp(), 13, 2),
           (select p.xsj from pzjg p where p.wlh = rtrim(new.wlh) limit 1),
           new.sffprq
    from (select 1) one
    left join (select * from jxsrkml where zyh = new.zyh limit 1) m on 1 = 1
    where not exists (select 1 from clmxzk c where c.dph = new.dph);
end;
