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
