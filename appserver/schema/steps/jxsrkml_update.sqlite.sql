-- Receipt released ("0" -> "1") or taken back ("1" -> "0"): its stock rows (except booked ones) and
-- its lines follow.
create trigger jxsrkml_update after update of zt on jxsrkml
when (old.zt = '0' and new.zt = '1') or (old.zt = '1' and new.zt = '0')
begin
    update jxs_clkc set zt = case when new.zt = '1' then '0' else '4' end
    where xszyh = new.zyh and zt <> '1';
    update jxsrknr set zt = case when new.zt = '1' then '0' else '4' end
    where zyh = new.zyh;
end;
