-- What the schema upgrade asks of the catalogue, answered alike on every backend and without regard to
-- case: sysobjects lists tables (U), views (V), triggers (TR) and the objects of sys_objects;
-- syscolumns lists the columns of every table.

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
