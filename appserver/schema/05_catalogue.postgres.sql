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
select table_name::varchar as name,
       (case table_type when 'VIEW' then 'V' else 'U' end)::varchar as xtype,
       ''::varchar as parent, ''::varchar as col
from information_schema.tables
where table_schema = current_schema()
union all
select distinct trigger_name::varchar, 'TR'::varchar, event_object_table::varchar, ''::varchar
from information_schema.triggers
where trigger_schema = current_schema()
union all
select name, xtype, parent, col from sys_objects;

create view syscolumns as
select table_name::varchar as tbl, column_name::varchar as name
from information_schema.columns
where table_schema = current_schema();
