-- Receiving line deleted: the vehicle leaves the stock and the vehicle records.
create or replace function trg_del_jxsrknr() returns trigger language plpgsql as $$
begin
    begin
        delete from jxs_clkc where dph = old.dph;
        delete from clmxzk where dph = old.dph;
    exception
        when raise_exception then raise;
        when others then raise exception '%', '信息删除失败！';
    end;
    return null;
end $$;

create trigger del_jxsrknr after delete on jxsrknr for each row execute function trg_del_jxsrknr();
