-- The last administrator of a dealer cannot be deleted, whichever client sends the statement: the
-- dealer would be left without anyone who may keep operators and rights.
-- czy_jxs_admin_guard.sqlite.sql holds the same rule for SQLite.

create or replace function trg_del_czy_jxs_last_admin() returns trigger language plpgsql as $$
begin
    if (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
       and not exists (select 1 from czy_jxs c
                       where c.jxsh = old.jxsh and c.czydm is distinct from old.czydm
                         and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员')) then
        raise exception '%', '不能删除经销商的最后一个管理员。';
    end if;
    return old;
end $$;

create trigger del_czy_jxs_last_admin before delete on czy_jxs for each row
execute function trg_del_czy_jxs_last_admin();

-- Nor does an update take the last administrator's name, position or dealer away.
create or replace function trg_upd_czy_jxs_last_admin() returns trigger language plpgsql as $$
begin
    if (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
       and not ((trim(coalesce(new.czymc, '')) = '管理员' or trim(coalesce(new.czyzw, '')) = '管理员')
                and new.jxsh is not distinct from old.jxsh)
       and not exists (select 1 from czy_jxs c
                       where c.jxsh = old.jxsh and c.czydm is distinct from old.czydm
                         and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员')) then
        raise exception '%', '不能删除经销商的最后一个管理员。';
    end if;
    return new;
end $$;

create trigger upd_czy_jxs_last_admin before update of czymc, czyzw, jxsh on czy_jxs for each row
execute function trg_upd_czy_jxs_last_admin();

-- Nor is the last enabled administrator of a dealer disabled, deleted or made something else
-- while a disabled one is left: nobody could log in to keep operators and rights any more.
create or replace function trg_upd_czy_jxs_last_enabled_admin() returns trigger language plpgsql as $$
begin
    if (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
       and trim(coalesce(old.zt, '')) = '1'
       and not ((trim(coalesce(new.czymc, '')) = '管理员' or trim(coalesce(new.czyzw, '')) = '管理员')
                and new.jxsh is not distinct from old.jxsh and trim(coalesce(new.zt, '')) = '1')
       and not exists (select 1 from czy_jxs c
                       where c.jxsh = old.jxsh and c.czydm is distinct from old.czydm
                         and trim(coalesce(c.zt, '')) = '1'
                         and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员')) then
        raise exception '%', '不能停用经销商最后一个启用的管理员。';
    end if;
    return new;
end $$;

create trigger upd_czy_jxs_last_enabled_admin before update of czymc, czyzw, jxsh, zt on czy_jxs for each row
execute function trg_upd_czy_jxs_last_enabled_admin();

create or replace function trg_del_czy_jxs_last_enabled_admin() returns trigger language plpgsql as $$
begin
    if (trim(coalesce(old.czymc, '')) = '管理员' or trim(coalesce(old.czyzw, '')) = '管理员')
       and trim(coalesce(old.zt, '')) = '1'
       and not exists (select 1 from czy_jxs c
                       where c.jxsh = old.jxsh and c.czydm is distinct from old.czydm
                         and trim(coalesce(c.zt, '')) = '1'
                         and (trim(coalesce(c.czymc, '')) = '管理员' or trim(coalesce(c.czyzw, '')) = '管理员')) then
        raise exception '%', '不能删除经销商最后一个启用的管理员。';
    end if;
    return old;
end $$;

create trigger del_czy_jxs_last_enabled_admin before delete on czy_jxs for each row
execute function trg_del_czy_jxs_last_enabled_admin();
