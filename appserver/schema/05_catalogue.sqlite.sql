-- What the schema upgrade asks of the catalogue, answered alike on every backend and without regard to
-- case: sysobjects lists tables (U), views (V), triggers (TR) and the named objects that the server
-- keeps in sys_objects (procedures P, functions FN, primary keys PK, defaults D); syscolumns lists the
-- columns of every table.

create table sys_objects (
    name varchar(128) not null,
    xtype varchar(2) not null,
    parent varchar(128) default '' not null,
    col varchar(128) default '' not null,
    form varchar(12) default '' not null,
    primary key (name, xtype)
);

create view sysobjects as
select name, case type when 'table' then 'U' when 'view' then 'V' else 'TR' end as xtype,
       case type when 'trigger' then tbl_name else '' end as parent, '' as col
from sqlite_master
where type in ('table', 'view', 'trigger') and name not like 'sqlite\_%' escape '\'
union all
select name, xtype, parent, col from sys_objects;

create view syscolumns as
select m.name as tbl, c.name as name
from sqlite_master m, pragma_table_info(m.name) c
where m.type = 'table' and m.name not like 'sqlite\_%' escape '\';
