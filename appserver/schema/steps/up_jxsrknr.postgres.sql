-- Receiving line changed: the stock row and the vehicle record follow the line. A line whose chassis
-- number changed updates neither (both are matched on the old and the new number at once).
create or replace function trg_up_jxsrknr() returns trigger language plpgsql as $$
declare
    m record;
begin
    select * into m from jxsrkml where zyh = new.zyh limit 1;

    update jxs_clkc
    set dph = new.dph, fdjh = new.fdjh, bsxh = new.bsxh, hgzh = new.hgzh, pch = m.pch, ydh = m.ydh,
        ydrq = m.rkrq, fph = new.fph, ck = m.ck, kw = new.kw, scrq = new.scrq, jj = new.jj, xsy = new.xsy,
        xzj = new.xzj, bz = new.memo, fgsh = new.fgsh, yjxsh = new.yjxsh, sfxyc = new.sfxyc,
        ysrksj = new.kdrq, fklx = new.fklx, ddrq = new.ddrq, jcr = new.jcr, jcrq = new.jcrq,
        ysfs = new.ysfs, sch = new.sch, bsh = new.bsh, jkgd = new.jkgd, jksjd = new.jksjd
    where dph = old.dph and dph = new.dph;

    update clmxzk
    set dph = new.dph, fdjh = new.fdjh, bsxh = new.bsxh, hgzh = new.hgzh, scrq = new.scrq, jj = new.jj,
        xzj = new.xzj, memo = new.memo, fgsh = new.fgsh, yjxsh = new.yjxsh, sfxyc = new.sfxyc,
        jxsysrq = new.kdrq, ghdw = m.ghdw, fklx = new.fklx
    where dph = old.dph and dph = new.dph;

    -- Checked: "3" -> "4" puts the stock row into "4".
    if old.zt = '3' and new.zt = '4' then
        update jxs_clkc set zt = '4' where dph = new.dph;
    end if;

    -- Released: "3"/"4" -> "0". A vehicle that a live contract (below "5") holds keeps its stock
    -- state; the contract is marked as a vehicle in stock instead.
    if old.zt in ('3', '4') and new.zt = '0' then
        if exists (select 1 from xsht where dph = new.dph and zt < '5') then
            update xsht set gclx = '现车' where dph = new.dph and zt < '5';
        else
            update jxs_clkc set zt = '0' where dph = new.dph;
        end if;
    end if;
    return null;
end $$;

create trigger up_jxsrknr after update on jxsrknr for each row execute function trg_up_jxsrknr();
