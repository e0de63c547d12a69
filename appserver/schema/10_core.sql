-- Application core: operators, rights, parameters, code lists and the function catalogue.

create table b_bxgs (
    dm varchar(20),
    mc varchar(100)
);

create table b_clbt (
    xh varchar(100),
    cxbt float
);

create table b_clyt (
    clyt varchar(100),
    mc varchar(40)
);

create table b_cz (
    cz varchar(100),
    mc varchar(40)
);

create table b_fklb (
    dm varchar(20),
    lx varchar(20),
    lbmc varchar(100)
);

create table b_gglx (
    gglx varchar(50)
);

create table b_ghdw (
    mc varchar(40)
);

create table b_gzd (
    ms varchar(100)
);

create table b_hfxx (
    mc varchar(40)
);

create table b_jtfs (
    jtfs varchar(100),
    mc varchar(40)
);

create table b_jtlx (
    jtlx varchar(100),
    mc varchar(40)
);

create table b_jxjdgk (
    jxsh varchar(10),
    rq char(8),
    gsmc varchar(100),
    xlzb integer,
    drdd integer,
    ljdd integer,
    drxl integer,
    ljxl integer,
    sydd integer,
    ydqjfdd integer,
    cbcj integer,
    zjcjzb float,
    drcj float,
    ljcj float,
    dccj float,
    zjcjdcl float,
    bfzb float,
    dyljbf float,
    bfdcl float,
    dtbfys float,
    sjtbts integer,
    tbl float,
    lzdkjs integer,
    lzsxf float,
    lzdkl float,
    zhzb float,
    dyljzh float,
    zhdcl float,
    dtzhys float,
    spts integer,
    spfwf float,
    dtfwf float,
    fwfsql float,
    cjzb float,
    ljzcj float,
    dtzcj float,
    dcl float,
    dyddmb integer,
    dylj float,
    ztsl integer,
    kc integer,
    zhcj float
);

create table b_jxjdgk_xyy_1 (
    jxsh varchar(10),
    rq char(8),
    gsmc varchar(100),
    xlzb integer,
    drdd integer,
    ljdd integer,
    drxl integer,
    ljxl integer,
    sydd integer,
    ydqjfdd integer,
    cbcj integer,
    zjcjzb float,
    drcj float,
    ljcj float,
    dccj float,
    zjcjdcl float,
    bfzb float,
    dyljbf float,
    bfdcl float,
    dtbfys float,
    sjtbts integer,
    tbl float,
    lzdkjs integer,
    lzsxf float,
    lzdkl float,
    zhzb float,
    dyljzh float,
    zhdcl float,
    dtzhys float,
    spts integer,
    spfwf float,
    dtfwf float,
    fwfsql float,
    cjzb float,
    ljzcj float,
    dtzcj float,
    dcl float,
    dyddmb integer,
    dylj float,
    ztsl integer,
    kc integer,
    zhcj float,
    xsy varchar(20),
    xsjl varchar(20),
    ndmb integer,
    nddc integer,
    nddcl float,
    xldcl float,
    dkzb float,
    lzdcl float,
    spzb float,
    spdcl float
);

create table b_jzpp (
    jxsh varchar(10),
    pp varchar(100),
    zt char(1)
);

create table b_khlb (
    lb varchar(100),
    ms varchar(100),
    id integer
);

create table b_lp (
    lpmc varchar(50)
);

create table b_pzxm (
    pzdm varchar(20),
    pzmc varchar(100),
    memo varchar(200)
);

create table b_srsp (
    srsp varchar(20)
);

create table b_szqy (
    jxsh varchar(10),
    bh varchar(10),
    qy varchar(40),
    memo varchar(200),
    mc varchar(40)
);

create table b_tzlb (
    ms varchar(100)
);

create table b_xg (
    xg varchar(100),
    mc varchar(40)
);

create table b_xxly (
    dm varchar(20),
    mc varchar(100)
);

create table b_ycx (
    ycx varchar(100)
);

create table b_yh (
    yh varchar(100)
);

create table b_ys (
    dm varchar(3),
    ys varchar(50),
    memo varchar(200),
    pic blob,
    picbz varchar(2),
    clys varchar(20)
);

create table b_ytjz (
    ytjz varchar(100),
    mc varchar(40)
);

create table b_zbfxfl (
    lx varchar(50)
);

create table b_zbyy (
    zbyy varchar(100)
);

create table b_zy (
    dm varchar(20),
    zy varchar(100),
    mc varchar(40)
);

create table bm (
    bmmc varchar(50),
    bmdm varchar(20)
);

create table cssz (
    bh varchar(50),
    mc varchar(100),
    memo varchar(200),
    bz char(1)
);

create table cx (
    jxsh varchar(10),
    cx varchar(100),
    bjts integer
);

create table czrz (
    bmdm varchar(10),
    bmmc varchar(40),
    czydm varchar(20),
    czymc varchar(20),
    pcname varchar(128),
    dlsj char(14),
    tcsj char(14),
    zt char(1),
    bbh varchar(20),
    lanip varchar(40),
    wanip varchar(40),
    cxsj varchar(14)
);

create table czy (
    jxsh varchar(50),
    czydm varchar(50),
    czymc varchar(50),
    zt varchar(50),
    czymm varchar(50),
    rq1 varchar(50),
    rq2 varchar(50),
    czyzw varchar(50),
    czyqx varchar(50),
    ssqy varchar(50),
    dlzt varchar(50),
    gszzc varchar(50),
    zwdm varchar(50),
    clbz varchar(50),
    xsgsdm varchar(50),
    fxc varchar(50),
    clcx varchar(50),
    szck varchar(50),
    RoleId varchar(50),
    RoleName varchar(50),
    swdb varchar(50),
    swdbbz varchar(50),
    zbbh varchar(50)
);

create table czy_jxs (
    jxsh varchar(50),
    fgsh varchar(20),
    rq1 char(8),
    czyzw varchar(20),
    czyqx varchar(200),
    yhje float,
    yyhje float,
    rq2 varchar(50),
    dlzt varchar(50),
    czymc varchar(20),
    czydm varchar(20),
    mmxgrq varchar(8),
    zt char(1),
    czymm varchar(64)
);

create table czy_wls (
    czydm varchar(6),
    czymc varchar(10),
    zt char(1)
);

create table czygn_jxs (
    bmdm varchar(10),
    czydm varchar(20),
    gndm varchar(20)
);

create table js_gn (
    Code varchar(10),
    Name varchar(50),
    Pos integer,
    Description varchar(100)
);

create table jxs_cssz (
    jxsh varchar(10),
    fgsh varchar(20),
    bh varchar(50),
    mc varchar(100),
    memo text,
    bz varchar(200)
);

create table shjlb (
    zyh integer primary key autoincrement,
    lb varchar(50),
    bh varchar(50),
    shnr varchar(100),
    shjb integer,
    shr varchar(50),
    shsj char(14),
    zt char(1),
    shyj varchar(500),
    memo varchar(500),
    xgr varchar(50),
    xgsj char(14),
    xgsm varchar(500)
);

create table shnrwh (
    px integer,
    nr varchar(40)
);

create table shszb (
    bh integer primary key autoincrement,
    lb varchar(20),
    nr varchar(40),
    px integer,
    shjb integer,
    shzw varchar(20),
    shjs varchar(20),
    memo varchar(200)
);

create table T_MBDYB (
    mkmc varchar(40),
    xh varchar(10),
    mbwjm varchar(100),
    e_name varchar(50),
    hj char(1)
);

create table wlsk (
    wlsjc varchar(40)
);

create table wx_session (
    fwzh varchar(50),
    czymc varchar(50),
    fwzjc varchar(50),
    czydm varchar(50),
    zt varchar(1),
    bbsqx varchar(3)
);

create table xtgn (
    GNPX varchar(10),
    GNDM varchar(10),
    GNMC varchar(50),
    SFCD char(1),
    MEMO varchar(100)
);

create table XTGN_JXS (
    GNDM varchar(20),
    GNMC varchar(100),
    Gnpy varchar(40),
    qxdm varchar(20),
    SFCD char(1),
    MEMO varchar(200)
);

create table ycclb (
    jxsh varchar(10),
    bh integer,
    sj char(14),
    czy varchar(20),
    cznr varchar(500),
    memo varchar(200),
    lb varchar(20)
);

create table yhje (
    jxsh varchar(10) not null,
    cx varchar(100) not null,
    zw varchar(20) not null,
    je float default 0,
    primary key (jxsh, cx, zw)
);

create table ywxx (
    bh char(10),
    rq char(8),
    sj char(6),
    fsbm char(10),
    fsbmjc varchar(16),
    fsrdm char(6),
    fsrmc char(10),
    fslb char(4),
    jsbm char(10),
    jsbmjc varchar(40),
    jsrdm char(6),
    jsrmc char(10),
    jsrq char(8),
    jssj char(6),
    zt char(1),
    fsnr varchar(300),
    jsnr varchar(300),
    url varchar(80)
);
