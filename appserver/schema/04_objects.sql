-- Named objects that the catalogue cannot list on every backend: the server's procedures (P) and
-- functions (FN) with the step that brought their form, primary keys (PK) and defaults (D) by the
-- names the upgrade steps give them.

create table sys_objects (
    name varchar(128) not null,
    xtype varchar(2) not null,
    parent varchar(128) default '' not null,
    col varchar(128) default '' not null,
    form varchar(12) default '' not null,
    primary key (name, xtype)
);
