-- Views and triggers of the dealer database that reach the after-sales store. SQLite keeps such objects
-- only as TEMP objects of one connection, so the server records them here and makes them on every
-- connection (the file's user_version tells connections that the record changed).

create table sys_connection_objects (
    name varchar(128) not null primary key,
    type varchar(10) not null,
    tbl varchar(128) default '' not null,
    sql text not null,
    seq integer not null
);
