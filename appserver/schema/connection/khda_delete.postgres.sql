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
