-- The last administrator of a dealer cannot be deleted, whichever client sends the statement: the
-- dealer would be left without anyone who may keep operators and rights.
-- czy_jxs_admin_guard.postgres.sql holds the same rule for PostgreSQL.

create trigger del_czy_jxs_last_admin before delete on czy_jxs
when (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
 and not exists (select 1 from czy_jxs c
                 where c.jxsh = old.jxsh and c.czydm is not old.czydm
                   and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员'))
begin
    select raise(abort, '不能删除经销商的最后一个管理员。');
end;

-- Nor does an update take the last administrator's name, position or dealer away.
create trigger upd_czy_jxs_last_admin before update of czymc, czyzw, jxsh on czy_jxs
when (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
 and not ((trim(coalesce(new.czymc, '')) = '管理员' or trim(coalesce(new.czyzw, '')) = '管理员')
          and new.jxsh is old.jxsh)
 and not exists (select 1 from czy_jxs c
                 where c.jxsh = old.jxsh and c.czydm is not old.czydm
                   and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员'))
begin
    select raise(abort, '不能删除经销商的最后一个管理员。');
end;

-- Nor is the last enabled administrator of a dealer disabled, deleted or made something else
-- while a disabled one is left: nobody could log in to keep operators and rights any more.
create trigger upd_czy_jxs_last_enabled_admin before update of czymc, czyzw, jxsh, zt on czy_jxs
when (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
 and trim(coalesce(old.zt, '')) = '1'
 and not ((trim(coalesce(new.czymc, '')) = '管理员' or trim(coalesce(new.czyzw, '')) = '管理员')
          and new.jxsh is old.jxsh and trim(coalesce(new.zt, '')) = '1')
 and not exists (select 1 from czy_jxs c
                 where c.jxsh = old.jxsh and c.czydm is not old.czydm and trim(coalesce(c.zt, '')) = '1'
                   and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员'))
begin
    select raise(abort, '不能停用经销商最后一个启用的管理员。');
end;

create trigger del_czy_jxs_last_enabled_admin before delete on czy_jxs
when (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
 and trim(coalesce(old.zt, '')) = '1'
 and not exists (select 1 from czy_jxs c
                 where c.jxsh = old.jxsh and c.czydm is not old.czydm and trim(coalesce(c.zt, '')) = '1'
                   and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员'))
begin
    select raise(abort, '不能删除经销商最后一个启用的管理员。');
end;
