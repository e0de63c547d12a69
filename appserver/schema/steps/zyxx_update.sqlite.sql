-- Staff changed: the dealer's operator of the same person follows. One trigger per column so that
-- only the columns the statement sets are copied.
create trigger zyxx_update_fgsh after update of fgsh on zyxx
begin
    update czy_jxs set fgsh = new.fgsh where jxsh = new.fwzh and czymc = new.zymc;
end;

create trigger zyxx_update_zw after update of zw on zyxx
begin
    update czy_jxs set czyzw = trim(new.zw) where jxsh = new.fwzh and czydm = new.zydm;
end;

create trigger zyxx_update_zymc after update of zymc on zyxx
begin
    update czy_jxs set czymc = new.zymc where jxsh = new.fwzh and czydm = new.zydm;
end;

create trigger zyxx_update_zt after update of zt on zyxx
begin
    update czy_jxs set zt = new.zt where jxsh = new.fwzh and czydm = new.zydm;
end;
