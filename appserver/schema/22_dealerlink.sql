-- Link to other dealer systems.

-- The work orders copied into the repair system of another maker: started when the copying begins,
-- done when the operator confirms that the other system took it.
create table t_copy_wt (
    fwzh varchar(10) not null,
    fc varchar(50) not null,
    wtsh varchar(30) not null,
    khh varchar(50),
    dph varchar(17),
    zt char(1),
    kssj char(14),
    wcsj char(14),
    primary key (fwzh, fc, wtsh)
);
