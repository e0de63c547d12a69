-- Receiving line changed: the stock row and the vehicle record follow the line. A line whose chassis
-- number changed updates neither (both are matched on the old and the new number at once).
create trigger up_jxsrknr after update on jxsrknr
begin
    update jxs_clkc
    set dph = new.dph, fdjh = new.fdjh, bsxh = new.bsxh, hgzh = new.hgzh,
        pch = (select m.pch from jxsrkml m where m.zyh = new.zyh),
        ydh = (select m.ydh from jxsrkml m where m.zyh = new.zyh),
        ydrq = (select m.rkrq from jxsrkml m where m.zyh = new.zyh),
        fph = new.fph,
        ck = (select m.ck from jxsrkml m where m.zyh = new.zyh),
        kw = new.kw, scrq = new.scrq, jj = new.jj, xsy = new.xsy, xzj = new.xzj, bz = new.memo,
        fgsh = new.fgsh, yjxsh = new.yjxsh, sfxyc = new.sfxyc, ysrksj = new.kdrq, fklx = new.fklx,
        ddrq = new.ddrq, jcr = new.jcr, jcrq = new.jcrq, ysfs = new.ysfs, sch = new.sch, bsh = new.bsh,
        jkgd = new.jkgd, jksjd = new.jksjd
    where dph = old.dph and dph = new.dph;

    update clmxzk
    set dph = new.dph, fdjh = new.fdjh, bsxh = new.bsxh, hgzh = new.hgzh, scrq = new.scrq, jj = new.jj,
        xzj = new.xzj, memo = new.memo, fgsh = new.fgsh, yjxsh = new.yjxsh, sfxyc = new.sfxyc,
        jxsysrq = new.kdrq, ghdw = (select m.ghdw from jxsrkml m where m.zyh = new.zyh), fklx = new.fklx
    where dph = old.dph and dph = new.dph;

    -- Checked: "3" -> "4" puts the stock row into "4".
    update jxs_clkc set zt = '4'
    where dph = new.dph and old.zt = '3' and new.zt = '4';

    -- Released: "3"/"4" -> "0". A vehicle that a live contract (below "5") holds keeps its stock
    -- state; the contract is marked as a vehicle in stock instead.
    update jxs_clkc set zt = '0'
    where dph = new.dph and old.zt in ('3', '4') and new.zt = '0'
      and not exists (select 1 from xsht h where h.dph = new.dph and h.zt < '5');
    update xsht set gclx = '现车'
    where dph = new.dph and zt < '5' and old.zt in ('3', '4') and new.zt = '0';
end;
