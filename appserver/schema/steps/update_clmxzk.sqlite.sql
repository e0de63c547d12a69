-- Vehicle record changed: the warehouse stock, the dealer stock and the customer archive of the vehicle
-- follow. One trigger per group of columns, so that only what the statement sets is copied.
create trigger update_clmxzk_kc after update of scyt, rkrq, fdjh on clmxzk
begin
    update kcclnr set scyt = new.scyt, rkrq = new.rkrq, fdjh = new.fdjh where dph = new.dph;
end;

create trigger update_clmxzk_fdjh after update of fdjh on clmxzk
begin
    update jxs_clkc set fdjh = new.fdjh where dph = new.dph;
    update khda set fdjh = new.fdjh where dph = new.dph;
end;

create trigger update_clmxzk_bfllx after update of bfllx on clmxzk
begin
    update khda set bfllx = new.bfllx where dph = new.dph;
end;

-- Sold ("1" -> "8"): the vehicle leaves the warehouse stock.
create trigger update_clmxzk_zt after update of zt on clmxzk when old.zt = '1' and new.zt = '8'
begin
    delete from kcclnr where dph = new.dph;
end;
