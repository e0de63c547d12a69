-- What the schema upgrade asks of the catalogue, answered alike on every backend and without regard to
-- case: sysobjects lists tables (U), views (V), triggers (TR) (those made on every connection too)
-- and the objects of sys_objects;
-- syscolumns lists the columns of every table.

create view sysobjects as
select name, case type when 'table' then 'U' when 'view' then 'V' else 'TR' end as xtype,
       case type when 'trigger' then tbl_name else '' end as parent, '' as col
from sqlite_master
where type in ('table', 'view', 'trigger') and name not like 'sqlite\_%' escape '\'
union all
select name, case type when 'view' then 'V' else 'TR' end, coalesce(tbl, ''), ''
from sys_connection_objects
union all
select name, xtype, parent, col from sys_objects;

create view syscolumns as
select m.name as tbl, c.name as name
from sqlite_master m, pragma_table_info(m.name) c
where m.type = 'table' and m.name not like 'sqlite\_%' escape '\';
