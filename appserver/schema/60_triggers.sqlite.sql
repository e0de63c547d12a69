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

-- The archive delete trigger reaches the after-sales store: connection/khda_delete.sqlite.sql.
