/*
  Halvoran database, the schema of the program's version (HalvoranVersion).
  The table script: every table, then its indexes, section by section.
  The seed rows follow in SeedRows.sql, which runs directly after this text.
  Comments are removed before the script runs, then it runs statement by statement.
*/

/**************************** Security tables ****************************/

Create Table secUsers (
  User_id      Integer Not Null,      // groups and users share one numbering
  Parent_id    Integer Default 0,     // 0 for a group, else the user's group
  User_name    VarChar(50) Not Null,
  User_pass    VarChar(128),          // salted password hash, empty for groups
  Features     Integer Default 4095,
  Expires      Tinyint Default 0,
  Expire_date  Integer Default 0,
  Expired      Tinyint Default 0,
  Phone        VarChar(15),
  Email        VarChar(128),
  Doctor_id    Smallint Default 0,
  IS_Analyzes  Tinyint Default 0,
  IS_Radiology Tinyint Default 0,
  Primary Key (User_id)
);
Create Unique Index secUsers_K0 On secUsers (User_id);
Create Unique Index secUsers_K1 On secUsers (User_name);
Create Unique Index secUsers_K2 On secUsers (Parent_id, User_id);

Create Table secUsersList (
  User_id   Integer Not Null,
  Sec_ID    Smallint Not Null,
  Sec_name  VarChar(50) Not Null,
  Features  Integer Default 0,        // 1 open, 2 add, 4 edit, 8 delete
  Primary Key (User_id, Sec_ID)
);

Create Table secLog (
  Log_date   Integer Not Null,
  Log_time   Integer Not Null,
  User_id    Integer Not Null,
  Sec_ID     Smallint,
  OP_Remarks VarChar(100),
  Primary Key (Log_date, Log_time, User_id)
);

Create Table Settings (
  Setting_id    Integer Not Null,
  Setting_name  VarChar(50),
  Setting_value VarChar(128),
  Dept_ID       Integer Default 0,
  User_ID       Integer Default 0,
  Primary Key (Setting_id, Dept_ID, User_ID)
);

/**************************** General tables ****************************/

Create Table List_Names (
  List_Id   Integer,
  Name_a    VarChar(50),
  Name_e    VarChar(50),
  Is_system Bit Default 0,
  Can_Add   Bit Default 1,
  Primary Key (List_Id)
);

Create Table Lists (
  List_Id  Integer,
  Item_Id  Integer,
  Name_a   VarChar(50),
  Name_e   VarChar(50),
  Can_Del  Bit Default 1,
  Can_Edit Bit Default 1,
  Primary Key (List_id, Item_id)
);

/************************ Read-only lookup tables ************************/

Create Table LDays (
  Item_id Smallint Not Null,
  Name_a  VarChar(20) Not Null,
  Name_e  VarChar(20) Not Null,
  Primary Key (Item_id)
);

Create Table VoucherTypes (
  Item_id Smallint Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);
Create Index VoucherTypes_1 On VoucherTypes (Item_id);

Create Table PayMethods (
  Item_id Smallint Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);

Create Table BillTypes (
  Item_id Smallint Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);
Create Index BillTypes_1 On BillTypes (Item_id);

Create Table DutyTypes (
  Item_id Smallint Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);
Create Index DutyTypes_1 On DutyTypes (Item_id);

Create Table DoctorTypes (
  Item_id Smallint Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);
Create Index DoctorTypes_1 On DoctorTypes (Item_id);

Create Table StatusTypes (
  Item_id Smallint Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);
Create Index StatusTypes_1 On StatusTypes (Item_id);

Create Table Contract_Payment_Type (
  id     Smallint Not Null,
  name_a VarChar(10) Not Null,
  name_e VarChar(10),
  Primary Key (id)
);
Create Index Contract_Payment_Type_1 On Contract_Payment_Type (id);

Create Table Contract_Bear_Type (
  id     Smallint Not Null,
  name_a VarChar(20) Not Null,
  name_e VarChar(20),
  Primary Key (id)
);
Create Index Contract_Bear_Type_1 On Contract_Bear_Type (id);

/***************************** Lookup tables *****************************/

Create Table LMonth (
  Item_id Smallint Not Null,
  Name_a  VarChar(50) Not Null,
  Name_e  VarChar(50) Not Null,
  Primary Key (Item_id)
);
Create Index LMonth_1 On LMonth (Item_id);

Create Table LCreditCard (
  Item_id Smallint Not Null,
  Name_a  VarChar(50) Not Null,
  Name_e  VarChar(50) Not Null,
  Primary Key (Item_id)
);
Create Index LCreditCard_1 On LCreditCard (Item_id);

Create Table LNational (
  Item_id Smallint Not Null,
  Name_a  VarChar(50) Not Null,
  Name_e  VarChar(50) Not Null,
  Primary Key (Item_id)
);
Create Index LNational_1 On LNational (Item_id);

Create Table FileTypes (
  Item_id Smallint Not Null,
  Name_a  VarChar(50) Not Null,
  Name_e  VarChar(50) Not Null,
  Primary Key (Item_id)
);
Create Index FileTypes_1 On FileTypes (Item_id);

/************************** Accounting tables **************************/

Create Table Cust_ledger (
  Cust_id       Money Not Null,
  Year_id       Smallint Not Null,
  Month_id      Smallint Not Null,
  Start_debits  Money Default 0,
  Start_credits Money Default 0,
  Trans_debits  Money Default 0,
  Trans_credits Money Default 0,
  End_debits    Money Default 0,
  End_credits   Money Default 0,
  Primary Key (Cust_id, Year_id, Month_id)
);
Create Index Cust_ledger_1 On Cust_ledger (Cust_id);
Create Index Cust_ledger_2 On Cust_ledger (Year_id);
Create Index Cust_ledger_3 On Cust_ledger (Month_id);

Create Table Cash_ledger (
  Year_id       Smallint Not Null,
  Month_id      Smallint Not Null,
  Start_debits  Money Default 0,
  Start_credits Money Default 0,
  Trans_debits  Money Default 0,
  Trans_credits Money Default 0,
  End_debits    Money Default 0,
  End_credits   Money Default 0,
  Primary Key (Year_id, Month_id)
);
Create Index Cash_ledger_1 On Cash_ledger (Year_id);
Create Index Cash_ledger_2 On Cash_ledger (Month_id);

Create Table Bills_a (
  Bill_type              Smallint Not Null,   // 1 normal patient, 2 company patient
  Bill_id                Integer Not Null,
  Bill_date              Integer,
  Bill_time              Smallint,
  Duty_type              Smallint,
  Doctor_id              Smallint Default 0,
  Clinic_id              Smallint Default 0,
  Cust_id                Money Default 0,
  Contract_id            Smallint Default 0,
  Contract_class_id      Smallint Default 0,
  Approval_id            VarChar(20),
  Claim_id               Integer Default 0,
  Total_Cost             Money Default 0,
  Co_disc                Money Default 0,
  Pat_disc               Money Default 0,
  Disc                   Money Default 0,
  Amount                 Money Default 0,
  Followup_date          Integer Default 0,
  Followup_done          Bit Default 0,
  Receipt_id             Integer Default 0,
  Followup_Actual_date   Integer Default 0,
  User_id                Smallint Default 0,
  Deleted                Bit Default 0,
  iAdjust                Smallint Default 0,
  IsPeriodic             Bit Default 0,
  Is_Excepted            Bit Default 0,
  Discount               Money Default 0,
  Bear_Percent           Money Default 100,
  Bear_Amount            Money Default 0,
  Coverage               Money Default 0,
  Day_Coverage           Money Default 0,
  Year_Coverage          Money Default 0,
  Chronic_Year_Coverage  Money Default 0,
  Max_Day_Bear           Money Default 0,
  MSVCheck               Bit Default 0,
  DIAGNOSISCODE          VarChar(30),
  MAINSYMPTOM            VarChar(1000),
  SIGNIFICANTSIGN        VarChar(200),
  OTHERCOND              VarChar(1000),
  DURATIONOFILLNESS      Decimal(10,0),
  UNITOFDURATION         VarChar(20),
  TEMPERATURE            Decimal(4,1),
  BLOODPRESSURE          VarChar(10),
  PULSE                  Integer,
  RESPIRATORYRATE        Integer,
  WEIGH                  Integer,
  LASTMENSTRUATIONPERIOD Integer,
  Claim_Type             Smallint Default 0,  // 0 paper, 1 DHS, 2 Waseel
  VAT_B                  Money Default 0,
  Primary Key (Bill_type, Bill_id)
);
Create Index Bills_a_Key_1 On Bills_a (Bill_date, Bill_time);
Create Index Bills_a_Key_2 On Bills_a (Cust_id);
Create Index Bills_a_Key_3 On Bills_a (Doctor_id);
Create Index Bills_a_Key_4 On Bills_a (Clinic_id);
Create Index Bills_a_Key_5 On Bills_a (Followup_date);
Create Index Bills_a_Key_6 On Bills_a (User_id);
Create Index Bills_a_Key_7 On Bills_a (Bill_type, Bill_id);

Create Table Bills_b (
  Bill_type             Smallint Not Null,
  Bill_id               Integer Not Null,
  Row_id                Tinyint Not Null,
  Proc_id               Smallint Not Null,
  Qty                   Tinyint Default 1,
  Unit_price            Money Default 0,
  Cur_Proc_Cost         Money Default 0,
  Co_disc               Money Default 0,
  Pat_disc              Money Default 0,
  Disc                  Money Default 0,
  Allow_Disc            Bit Default 1,
  Duty_type             Smallint,
  Doctor_id             Smallint Default 0,
  Clinic_id             Smallint Default 0,
  Followup_date         Integer Default 0,
  Followup_done         Bit Default 0,
  Followup_Actual_date  Integer Default 0,
  Proc_Time             Smallint,
  Proc_Type             Smallint Default 1,   // 2 consultation, 1 any other service
  Approval_id           VarChar(20),
  Completed_Num         Smallint,
  IsCompleted           Bit Default 0,
  Is_Excepted           Bit Default 0,
  Discount              Money Default 0,
  Bear_Percent          Money Default 100,
  Bear_Amount           Money Default 0,
  Coverage              Money Default 0,
  Day_Coverage          Money Default 0,
  Year_Coverage         Money Default 0,
  Chronic_Year_Coverage Money Default 0,
  Max_Day_Bear          Money Default 0,
  Tech_id               Smallint Default 0,
  TreatmentType_id      Smallint,
  TreatmentNumber       Integer,
  TStartDate            Integer,
  TStartTime            Integer,
  TEndDate              Integer,
  TEndTime              Integer,
  AuthorizNumber        VarChar(20),
  EpisodeNumber         Smallint,
  PMAClaimNumber        VarChar(10),
  BenefitType_id        Smallint,
  ReSubmission_Code     Smallint,
  OriginalClaimNumber   VarChar(10),
  OriginalClaimDate     Integer,
  OriginalClaimTime     Integer,
  ToothNoLetter         VarChar(2),
  ToothSurface          VarChar(7),
  MedicineRegCode       VarChar(16),
  Description           VarChar(50),
  DailyDosage           Integer,
  TherapyDays           Integer,
  Need_Approval         Bit Default 0,
  Res_Approval_id       Integer Default 0,
  TOOTHNO               VarChar(10),
  Approve_Later         Bit Default 0,
  VAT_Ratio             Money Default 0,
  VAT_B                 Money Default 0,
  Primary Key (Bill_type, Bill_id, Row_id)
);
Create Index Bills_b_Key_1 On Bills_b (Proc_id);
Create Index Bills_a_Key_2 On Bills_b (Proc_Time);
Create Index Bills_a_Key_3 On Bills_b (Doctor_id);
Create Index Bills_a_Key_4 On Bills_b (Clinic_id);
Create Index Bills_a_Key_5 On Bills_b (Followup_date);
Create Index Bills_b_Key_6 On Bills_b (Bill_type, Bill_id);

Create Table Bills_C (
  Bill_type   Smallint Not Null,
  Bill_id     Integer Not Null,
  Bill_date   Integer,
  Bill_time   Smallint,
  Doctor_id   Smallint Default 0,
  Proc_Row_id Tinyint Not Null,
  Proc_id     Smallint Not Null,
  Row_id      Tinyint Not Null,
  Date_Act    Integer,
  Time_Act    Smallint,
  Status      Smallint Default 0,     // 0 planned, 1 deleted, 2 completed
  Tech_id     Smallint Default 0,
  Primary Key (Bill_type, Bill_id, Proc_Row_id, Row_id)
);
Create Index Bills_C_Key_1 On Bills_C (Proc_id);
Create Index Bills_C_Key_2 On Bills_C (Time_Act);
Create Index Bills_C_Key_3 On Bills_C (Doctor_id);
Create Index Bills_C_Key_4 On Bills_C (Date_Act);
Create Index Bills_C_Key_5 On Bills_C (Proc_Row_id);
Create Index Bills_C_Key_6 On Bills_C (Bill_type, Bill_id);

Create Table Vouchers (
  Trans_type Smallint Not Null,   // 0 collecting, 1 outlay, 2 adjustment, 3 deposit, 4 draw
  Trans_id   Integer Not Null,
  Trans_date Integer,
  Trans_time Smallint,
  Duty_type  Smallint,
  Doctor_id  Smallint Default 0,
  Clinic_id  Smallint Default 0,
  Cust_id    Money Default 0,
  Bill_type  Smallint Default 0,
  Bill_id    Integer Default 0,
  Debits     Money Default 0,
  Credits    Money Default 0,
  Pay_method Smallint Default 0,  // 0 cash, 1 cheque, 2 credit card
  Check_id   VarChar(20),
  Check_date Integer,
  Check_bank VarChar(50),
  Card_type  Smallint,
  Remarks    VarChar(100),
  User_id    Smallint Default 0,
  Deleted    Bit Default 0,
  iAdjust    Smallint Default 0,
  Primary Key (Trans_type, Trans_id)
);
Create Index Vouchers_Key_1 On Vouchers (Trans_date, Trans_time);
Create Index Vouchers_Key_2 On Vouchers (Cust_id);
Create Index Vouchers_Key_3 On Vouchers (Doctor_id);
Create Index Vouchers_Key_4 On Vouchers (Clinic_id);
Create Index Vouchers_Key_5 On Vouchers (Bill_type, Bill_id);
Create Index Vouchers_Key_6 On Vouchers (User_id);
Create Index Vouchers_Key_7 On Vouchers (Trans_type, Trans_id);

Create Table Reservations (
  Booking_Id Money Default 0,
  Clinic_id  Smallint Default 0,
  Doctor_id  Smallint Default 0,
  Trans_date Integer Default 0,
  Trans_time Smallint Default 0,
  Cust_id    Money Default 0,
  Status_id  Smallint Default 0,  // 1 reserved, 2 expired, 3 missed
  iAdjust    Smallint Default 0,
  Primary Key (Clinic_id, Doctor_id, Trans_date, Trans_time)
);
Create Index Reservations_Key_1 On Reservations (Cust_id, Trans_date, Trans_time);
Create Index Reservations_Key_2 On Reservations (Trans_date, Trans_time);

Create Table Relations (
  Item_id VarChar(3) Not Null,
  Name_a  VarChar(30) Not Null,
  Name_e  VarChar(30) Not Null,
  Primary Key (Item_id)
);
Create Index Relations_1 On Relations (Item_id);

/********************* Patients information tables *********************/

Create Table Classes (
  Class_id    Smallint Not Null,
  Company_id  Smallint Default 0,
  Name_a      VarChar(50) Not Null,
  Name_e      VarChar(50) Not Null,
  Must_pay    Bit Default 0,
  Amount      Money Default 0,
  Disc_Amount Money Default 0,
  Max_cost    Money Default 0,
  Primary Key (Class_id)
);
Create Index Classes_Key_1 On Classes (Company_id);
Create Index Classes_Key_2 On Classes (Class_id);

/* Discounts of the patients without a contract */
Create Table Classes_cost (
  Class_id Smallint Not Null,
  Proc_id  Smallint Not Null,
  Group_id Smallint Not Null,
  Pat_disc Money Default 0,
  Co_disc  Money Default 0,
  VAT      Money Default 0,
  GrVAT    Money Default 0,
  Primary Key (Class_id, Proc_id)
);
Create Index Classes_cost_Key_1 On Classes_cost (Group_id);
Create Index Classes_cost_Key_2 On Classes_cost (Proc_id);
Create Index Classes_cost_Key_3 On Classes_cost (Class_id);

Create Table Customers (
  Cust_id        Money Not Null,
  File_type      Smallint Not Null,
  File_id        Integer Not Null,
  Cust_name      VarChar(60),
  Cust_name_e    VarChar(60),
  Reg_date       Integer,
  National_id    Smallint,
  Birth_date     Integer,
  Cust_Age       Smallint Default 0,
  Female         Bit Default 0,
  Phone          VarChar(80),
  Class_id       Smallint Default 0,
  Card_id        VarChar(20),
  Debits         Money Default 0,
  Credits        Money Default 0,
  Address        Text,
  Remarks        Text,
  Is_active      Bit Default 1,
  User_id        Smallint Default 0,
  iAdjust        Smallint Default 0,
  Title          VarChar(5),       // member data of the insurance claims
  Family_nameA   VarChar(30),
  Family_nameE   VarChar(30),
  Passport_id    VarChar(15),
  Insurance_id   VarChar(20),
  Address_2      VarChar(35),
  City           VarChar(35),
  Postal_Code    Integer,
  Mobile         VarChar(12),
  Parent_id      Money,
  Relation_id    VarChar(3),
  Id_No          VarChar(20),
  Has_Insurance  Bit Default 0,
  CardRevision   Smallint Default 1,
  Marital_Status VarChar(1),       // S single, M married, D divorced
  Primary Key (Cust_id)
);
Create Index Customers_Key_1 On Customers (File_type, File_id);
Create Index Customers_Key_2 On Customers (Cust_name);
Create Index Customers_Key_3 On Customers (Class_id);
Create Index Customers_Key_4 On Customers (Card_id);
Create Index Customers_Key_5 On Customers (Phone);
Create Index Customers_Key_6 On Customers (National_id);
Create Index Customers_Key_7 On Customers (Cust_id);

/* Contracts */
Create Table Customer_Contracts (
  Cust_id           Money Default 0,
  Contract_id       Smallint Default 0,
  Contract_Class_id Smallint Default 0,
  Contract_Card_id  VarChar(20),
  Primary Key (Cust_id, Contract_id)
);
Create Index Customer_Contracts_Key_1 On Customer_Contracts (Cust_id);
Create Index Customer_Contracts_Key_2 On Customer_Contracts (Contract_id);
Create Index Customer_Contracts_Key_3 On Customer_Contracts (Contract_Class_id);
Create Index Customer_Contracts_Key_4 On Customer_Contracts (Contract_Card_id);

Create Table InsuranceCompany (
  IC_id            Smallint Not Null,
  Name_a           VarChar(50) Not Null,
  Name_e           VarChar(50) Not Null,
  TPACompany_id    Smallint,
  SwitchContracted Bit Default 0,
  DestinationCode  VarChar(8),
  Billing_Period   Integer,
  Claim_Type       Smallint Default 0,
  PAYERID          VarChar(20),
  Primary Key (IC_id)
);
Create Index InsuranceCompany_Key_1 On InsuranceCompany (IC_id);

Create Table Company (
  Company_id Smallint Not Null,
  Name_a     VarChar(100) Not Null,
  Name_e     VarChar(100) Not Null,
  Is_active  Bit Default 1,
  Primary Key (Company_id)
);
Create Index Company_Key_1 On Company (Company_id);

Create Table TCliamType (
  Item_id Smallint Not Null,
  Name_e  VarChar(50) Not Null,
  Primary Key (Item_id)
);
Create Index TCliamType_Key_1 On TCliamType (Item_id);

Create Table company_Contracts (
  Contract_id         Smallint Not Null,
  Company_id          Smallint Not Null,
  Is_active           Bit Default 1,
  IC_id               Smallint Default 0,
  Policy_id           VarChar(20),
  Contract_Name_a     VarChar(100) Not Null,
  Contract_Name_e     VarChar(100) Not Null,
  Responsible_Name_a  VarChar(100) Not Null,
  Responsible_Name_e  VarChar(100) Not Null,
  Date_Contract       Integer Default 0,
  Date_Start          Integer Default 0,
  Date_End            Integer Default 0,
  Date_Stop           Integer Default 0,
  Payment_type        Smallint Default 0,   // 0 credit, 1 cash
  HasSpecialCost      Bit Default 0,
  Bear_Type           Smallint Default 0,   // 1 before discount, 0 after discount
  Notes               Text,
  ExtendedContract_id Smallint Default 0,
  ShowWarning         Bit Default 0,
  iAdjust             Smallint Default 0,   // Hijri adjustment its dates are read with
  Primary Key (Contract_id)
);
Create Index company_Contracts_Key_1 On company_Contracts (Contract_id, Company_id);
Create Index company_Contracts_Key_2 On company_Contracts (Policy_id);
Create Index company_Contracts_Key_3 On company_Contracts (Date_Start);
Create Index company_Contracts_Key_4 On company_Contracts (Date_End);
Create Index company_Contracts_Key_5 On company_Contracts (Date_Stop);

Create Table Company_Claims (
  Claim_id    Integer Default 0,
  Contract_id Smallint Default 0,
  Date_From   Integer Default 0,
  Date_To     Integer Default 0,
  Claim_Date  Integer Default 0,
  Bills_Count Integer Default 0,
  Claim_Type  Smallint Default 0,
  iAdjust     Smallint Default 0,   // Hijri adjustment its dates are read with
  Primary Key (Claim_id)
);
Create Index Company_Claims_Key_1 On Company_Claims (Claim_id, Contract_id);

Create Table Contract_Classes (
  Class_id              Smallint Not Null,
  Contract_id           Smallint Default 0,
  Name_a                VarChar(50) Not Null,
  Name_e                VarChar(50) Not Null,
  Day_Coverage          Money Default 0,
  Year_Coverage         Money Default 0,
  Chronic_Year_Coverage Money Default 0,
  Max_Day_Bear          Money Default 0,
  Must_pay              Bit Default 0,
  IsMaxdayBear          Bit Default 0,
  Primary Key (Contract_id, Class_id)
);
Create Index Contract_Classes_Key_1 On Contract_Classes (Class_id, Contract_id);

Create Table Classes_Group_Info (
  Class_id     Smallint Not Null,
  Contract_id  Smallint Default 0,
  Group_id     Smallint Not Null,
  Discount     Money Default 0,
  Bear_Percent Money Default 100,
  Bear_Amount  Money Default 0,
  Max_Day_Bear Money Default 0,
  Coverage     Money Default 0,
  Bear_Type    Smallint Default 0,  // 0 full share, 1 percent, 2 amount, 3 no share
  VAT          Money Default 0,
  Primary Key (Contract_id, Class_id, Group_id)
);
Create Unique Index Classes_Group_Info_Key_1 On Classes_Group_Info (Class_id, Contract_id, Group_id);

Create Table Classes_Service_Info (
  Class_id     Smallint Not Null,
  Contract_id  Smallint Default 0,
  Group_id     Smallint Not Null,
  Proc_id      Smallint Not Null,
  Is_Excepted  Bit Default 0,
  Discount     Money Default 0,
  Bear_Percent Money Default 100,
  Bear_Amount  Money Default 0,
  Coverage     Money Default 0,
  VAT          Money Default 0,
  Primary Key (Contract_id, Class_id, Group_id, Proc_id)
);
Create Index Classes_Service_Info_Key_1 On Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id);

Create Table Contract_Service_Cost (
  Contract_id Smallint Not Null,
  Group_id    Smallint Not Null,
  Proc_id     Smallint Not Null,
  Cost        Smallint Default 0,
  VAT         Money Default 0
);
Create Unique Index Contract_Service_Cost_Key_1 On Contract_Service_Cost (Contract_id, Group_id, Proc_id);

/************************** Clinic information **************************/

Create Table DHSDepartmentCodes (
  Item_id   VarChar(5) Not Null,
  Dept_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);
Create Index DHSDepartmentCodes_Key_1 On DHSDepartmentCodes (Item_id);

Create Table LClinic (
  Item_id                 Smallint Not Null,
  Name_a                  VarChar(50) Not Null,
  Name_e                  VarChar(50) Not Null,
  DHSDepartmentCode_id    VarChar(5) Default 0,
  WaseelDepartmentCode_id VarChar(60) Default 0,
  Form_type               Smallint Default 0,
  Primary Key (Item_id)
);
Create Index LClinic_Key_1 On LClinic (Item_id);

Create Table Doctors (
  Doctor_id   Smallint Not Null,
  Name_a      VarChar(50) Not Null,
  Name_e      VarChar(50) Not Null,
  National_id Smallint Default 0,
  Type_id     Smallint Default 0,
  License_id  VarChar(30),
  Return_days Smallint Default 0,
  Is_active   Bit Default 1,
  Has_res     Bit Default 1,
  Primary Key (Doctor_id)
);
Create Index Doctors_Key_1 On Doctors (Doctor_id);

Create Table DoctorDuty (
  Doctor_id  Smallint Not Null,
  Day_id     Smallint Not Null,
  Clinic_id  Smallint Not Null,
  Shift_id   Smallint Not Null,
  Time_start Smallint Default 0,   // minute of the day
  Time_end   Smallint Default 0,
  Time_slot  Smallint Default 0,
  IsHoliday  Bit Default 0,
  Primary Key (Doctor_id, Day_id, Clinic_id, Shift_id)
);
Create Index DoctorDuty_Key_1 On DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id);

/* Service categories */
Create Table Proc_a (
  Item_id   Smallint Not Null,
  Name_a    VarChar(50) Not Null,
  Name_e    VarChar(50) Not Null,
  Clinic_id Smallint Default 0,
  VAT       Money Default 0,
  Primary Key (Item_id)
);
Create Index Proc_a_Key_1 On Proc_a (Item_id);

/* Services */
Create Table Proc_b (
  Proc_id    Smallint Not Null,
  Group_id   Smallint Not Null,
  Name_a     VarChar(100) Not Null,
  Name_e     VarChar(100) Not Null,
  Cost       Smallint Default 0,
  Offer_cost Smallint Default 0,
  Is_active  Bit Default 1,
  VAT        Money Default 0,
  Primary Key (Proc_id)
);
Create Index Proc_b_Key_1 On Proc_b (Group_id);
Create Index Proc_b_Key_2 On Proc_b (Proc_id);

/*************************** Laboratory tables ***************************/

Create Table Test_Item_Type (
  Type_Id Integer Not Null,
  NameA   VarChar(100) Not Null,
  NameE   VarChar(100) Not Null,
  Primary Key (Type_Id)
);
Create Index Test_Item_Type_Key_1 On Test_Item_Type (Type_Id);

Create Table Labs (
  Lab_Id  Integer Not Null,
  NameA   VarChar(200),
  NameE   VarChar(200),
  Remarks Text,
  Primary Key (Lab_Id)
);
Create Index Labs_Key_1 On Labs (Lab_Id);

Create Table Lab_Tests (
  Test_ID               Integer Not Null,
  Lab_ID                Integer,
  NameA                 VarChar(200),
  NameE                 VarChar(200),
  Price                 Money Default 0,
  CultureSenstivityTest Bit Default 0,
  Primary Key (Test_ID, Lab_ID)
);
Create Index Lab_Tests_Key_1 On Lab_Tests (Test_ID);
Create Index Lab_Tests_Key_2 On Lab_Tests (Lab_ID);

Create Table Test_Items (
  Item_ID        Integer Not Null,
  NameA          VarChar(200),
  NameE          VarChar(200),
  Item_Type      Smallint,
  Lab_ID         Integer,
  Test_ID        Integer,
  Normal         VarChar(200),
  Item_Order     Smallint Default 0,
  SenstivityItem Bit Default 0,
  Primary Key (Item_ID, Lab_ID, Test_ID)
);
Create Index Test_Items_Key_1 On Test_Items (Item_ID);

Create Table Analysis_a (
  Trans_ID       Integer Not Null,
  Cust_ID        Money,
  Ref_Doctor_ID  Integer,
  Pathologist_ID Integer,
  Lab_ID         Integer,
  Analysis_Date  Integer,
  Analysis_time  Smallint,
  User_Id        Smallint,
  Rep_Comment    Text,
  Deleted        Bit Default 0,
  AnalysisType   Smallint Default 0,   // 0 normal, 1 sensitivity
  iAdjust        Smallint Default 0,   // Hijri adjustment its date is read with
  Primary Key (Trans_ID)
);
Create Index Analysis_a_Key_1 On Analysis_a (Cust_ID);
Create Index Analysis_a_Key_2 On Analysis_a (Ref_Doctor_ID);
Create Index Analysis_a_Key_3 On Analysis_a (Pathologist_ID);
Create Index Analysis_a_Key_4 On Analysis_a (Lab_ID);
Create Index Analysis_a_Key_5 On Analysis_a (Analysis_Date);

Create Table Analysis_Test_Items (
  Trans_Id         Integer Not Null,
  Lab_ID           Integer Not Null,
  Test_ID          Integer Not Null,
  Item_ID          Integer Not Null,
  Test_Result      VarChar(200),
  Test_Result_Memo Text,
  User_Id          Smallint,
  Primary Key (Trans_Id, Lab_ID, Test_ID, Item_ID)
);
Create Index Analysis_Test_Items_Key_1 On Analysis_Test_Items (Trans_Id);
Create Index AAnalysis_Test_Items_Key_2 On Analysis_Test_Items (Lab_ID);
Create Index Analysis_Test_Items_Key_3 On Analysis_Test_Items (Test_ID);
Create Index Analysis_Test_Items_Key_4 On Analysis_Test_Items (Item_ID);

Create Table GridSettings (
  User_id   Smallint Not Null,
  Form_name VarChar(50) Not Null,
  Grid_name VarChar(50) Not Null,
  Col_Index Smallint,
  Col_Width Smallint,
  Primary Key (User_id, Form_name, Grid_name, Col_Index)
);

Create Table UltraSoundTrans (
  Trans_Id      Integer Not Null,
  Ref_Doctor_Id Integer,
  Trans_date    Integer,
  Rad_Doctor_Id Integer,
  Trans_time    Integer,
  Cust_ID       Money,
  Liver         VarChar(200),
  Gall_bladder  VarChar(200),
  Lf_Kidney     VarChar(200),
  Rt_Kindney    VarChar(200),
  Pancereas     VarChar(200),
  Spleen        VarChar(200),
  Otheres       VarChar(200),
  Conclutions   VarChar(200),
  User_ID       Smallint,
  Deleted       Bit Default 0,
  iAdjust       Smallint Default 0,   // Hijri adjustment its date is read with
  Primary Key (Trans_Id)
);
Create Index UltraSoundTrans_Key_1 On UltraSoundTrans (Trans_Id);
Create Index UltraSoundTrans_Key_2 On UltraSoundTrans (Ref_Doctor_Id);
Create Index UltraSoundTrans_Key_3 On UltraSoundTrans (Trans_date);
Create Index UltraSoundTrans_Key_4 On UltraSoundTrans (Rad_Doctor_Id);
Create Index UltraSoundTrans_Key_5 On UltraSoundTrans (Cust_ID);

Create Table XRays (
  Trans_Id      Integer Not Null,
  Trans_date    Integer,
  Trans_Time    Integer,
  Report        Text,
  Cust_ID       Money,
  Ref_doctor_ID Integer,
  Rad_Doctor_Id Integer,
  User_ID       Smallint,
  Deleted       Bit Default 0,
  iAdjust       Smallint Default 0,   // Hijri adjustment its date is read with
  Primary Key (Trans_Id)
);
Create Index XRays_Key_1 On XRays (Trans_Id);
Create Index XRays_Key_2 On XRays (Trans_date);
Create Index XRays_Key_3 On XRays (Trans_Time);
Create Index XRays_Key_4 On XRays (Cust_ID);

/* Dental laboratory */
Create Table DentalTeeth (
  Tooth_id   Smallint Not Null,   // quadrant and tooth
  Image_Path VarChar(250),
  Primary Key (Tooth_id)
);
Create Index Teeth_Key_1 On DentalTeeth (Tooth_id);

Create Table Technicians (
  Techn_id Smallint Not Null,
  Name_a   VarChar(250),
  Name_e   VarChar(250),
  Primary Key (Techn_id)
);
Create Index Technicians_Key_1 On Technicians (Techn_id);

Create Table DentalLab (
  Lab_id Smallint Not Null,
  Name_a VarChar(250),
  Name_e VarChar(250),
  Primary Key (Lab_id)
);
Create Index DentalLab_Key_1 On DentalLab (Lab_id);

Create Table DentalLabTrans (
  Trans_Id      Integer Not Null,
  Trans_date    Integer,
  Trans_Time    Integer,
  Cust_ID       Money,
  Ref_doctor_ID Integer,
  Lab_ID        Integer,
  Techn_Id      Integer,
  Tooth_id      Smallint Not Null,
  Test_ID       Integer,
  Remarks       Text,
  Cost          Money Default 0,
  User_ID       Smallint,
  Deleted       Bit Default 0,
  Primary Key (Trans_Id)
);
Create Index DentalLabTrans_Key_1 On DentalLabTrans (Trans_Id);
Create Index DentalLabTrans_Key_2 On DentalLabTrans (Trans_date);
Create Index DentalLabTrans_Key_3 On DentalLabTrans (Trans_Time);
Create Index DentalLabTrans_Key_4 On DentalLabTrans (Cust_ID);

Create Table Cust_Med_History (
  Cust_id                  Money Not Null,
  Doctor_id                Smallint Default 0,
  User_id                  Integer Default 0,
  TheDate                  Integer Not Null,
  Row_id                   Integer Not Null,
  Arthritis                VarChar(10) Not Null,   // one character per item: 1 ticked, 0 not
  PastMedical_1            VarChar(10) Not Null,
  PastMedical_2            VarChar(10) Not Null,
  PastMedical_3            VarChar(9) Not Null,
  LasteyeExam_date         Integer,
  LastXray_date            Integer,
  LastBoneDensityTest_date Integer,
  ResultLastTBTest         VarChar(3) Not Null,
  Symp_wor_1               VarChar(14) Not Null,
  Symp_wor_2               VarChar(14) Not Null,
  Mental_state             VarChar(47) Not Null,
  Diagnose                 VarChar(255),
  CT                       VarChar(255),
  CDT                      VarChar(255),
  MDT                      VarChar(255),
  Remarks                  VarChar(255)
);

/* Service technicians of the clinics */
Create Table technical_b (
  Tech_id    Smallint Not Null,
  Clinic_id  Smallint Not Null,
  TechName_a VarChar(100) Not Null,
  TechName_e VarChar(100) Not Null,
  Job        VarChar(100),
  Is_active  Bit Default 1,
  Proc_id    Smallint Default 0,
  Primary Key (Tech_id)
);
Create Index technical_b_Key_1 On technical_b (Clinic_id);
Create Index technical_b_Key_2 On technical_b (Proc_id);

/************************ Insurance switch tables ************************/

Create Table VisitTypes (
  Item_id    VarChar(5) Not Null,
  Visit_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);

Create Table IllnessTypes (
  Item_id   VarChar(5) Not Null,
  Type_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);

Create Table TreatmentTypes (
  Item_id    VarChar(5) Not Null,
  Treat_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);

Create Table DiagnosisCodeTypes (
  Item_id        VarChar(2) Not Null,
  Diagnosis_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);

Create Table DiagnosisCodes (
  Item_id               Smallint Not Null,
  Diagnosis_Description VarChar(70) Not Null,
  DxCodeType_id         VarChar(2),
  DxCode                VarChar(10),
  Primary Key (Item_id)
);

Create Table ResponseResultCodes (
  Item_id    VarChar(2) Not Null,
  Trans_Type Smallint,            // 601 eligibility check, 602 approval, 603 claim
  Res_Desc   VarChar(50) Not Null,
  Primary Key (Item_id, Trans_Type)
);

Create Table LensSpecifications (
  Item_id     VarChar(5) Not Null,
  LensSp_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);

Create Table LensTypes (
  Item_id    VarChar(5) Not Null,
  LensT_Name VarChar(50) Not Null,
  Primary Key (Item_id)
);

Create Table Teeth (
  ThoothNoLetter VarChar(2) Not Null,
  ThoothName     VarChar(50),
  Primary Key (ThoothNoLetter)
);

/********************************* Forms *********************************/

Create Table FormTypes (
  Item_id   Smallint Not Null,
  Form_Name VarChar(5) Not Null,
  Primary Key (Item_id)
);

Create Table Forms_A (
  Form_Id                     Integer Not Null,
  Form_Type                   Smallint Not Null,
  Bill_Id                     Integer,
  Bill_type                   Integer,
  Row_ID                      Smallint Not Null,
  Proc_id                     Smallint Not Null,
  Doctor_Id                   Integer,
  Clinic_Id                   Integer,
  Cust_ID                     Money,
  Contract_Id                 Integer,
  FTime                       Integer,
  Visit_Date                  Integer,
  VisitType_id                VarChar(5),
  Deleted                     Bit Default 0,
  InPatient                   VarChar(2),      // general medical form
  EmergancyCase               Bit Default 0,
  BP                          VarChar(10),
  Pulse                       Integer,
  Temp                        Integer,
  Duration                    Integer,
  Main_symptoms               Text,
  Significant_signs           Text,
  Respiration                 Integer,
  Height                      Integer,
  Weight                      Integer,
  Other_conditions            Text,
  Diagnosis                   VarChar(200),
  DxCode1_id                  Smallint,
  DxCode2_id                  Smallint,
  DxCode3_id                  Smallint,
  DxCode4_id                  Smallint,
  ExtendDxType                VarChar(2),
  IllnessType_id              VarChar(2),
  LMPDate                     Integer,
  ToothNoLetter               VarChar(2),      // dental form
  ToothSurface                VarChar(7),
  Right_eye_Distance_Sphere   VarChar(5),      // optical form
  Right_eye_Distance_Cylinder VarChar(5),
  Right_eye_Distance_Axis     VarChar(5),
  Right_eye_Distance_Prism    VarChar(5),
  Right_eye_Distance_V_A      VarChar(5),
  Right_eye_Distance_PD       VarChar(5),
  Right_eye_Near_Sphere       VarChar(5),
  Right_eye_Near_Cylinder     VarChar(5),
  Right_eye_Near_Axis         VarChar(5),
  Right_eye_Near_Prism        VarChar(5),
  Right_eye_Near_V_A          VarChar(5),
  Right_eye_Near_PD           VarChar(5),
  Left_eye_Distance_Sphere    VarChar(5),
  Left_eye_Distance_Cylinder  VarChar(5),
  Left_eye_Distance_Axis      VarChar(5),
  Left_eye_Distance_Prism     VarChar(5),
  Left_eye_Distance_V_A       VarChar(5),
  Left_eye_Distance_PD        VarChar(5),
  Left_eye_Near_sphere        VarChar(5),
  Left_eye_Near_Cylinder      VarChar(5),
  Left_eye_Near_Axis          VarChar(5),
  Left_eye_Near_Prism         VarChar(5),
  Left_eye_Near_V_A           VarChar(5),
  Left_eye_Near_PD            VarChar(5),
  Left_Bifocal                VarChar(10),
  Vertex                      VarChar(10),
  Right_Bifocal               VarChar(10),
  LensType_id                 VarChar(5),
  LensSpecification_id        VarChar(5),
  ContactLensType             VarChar(1),
  Frames_Lens                 VarChar(1),
  No_of_pairs                 Integer,
  Estimated_lenses_cost       Money,
  Estimated_frame_cost        Money,
  Primary Key (Form_Id, Form_Type)
);
Create Index Forms_a_Key_1 On Forms_a (Form_Id, Form_Type);

Create Table MessagesCenter (
  Trans_id           Integer Not Null,
  Trans_Type         Smallint,             // 601 eligibility check, 602 approval, 603 claim
  IS_Request         Bit Default 1,
  Trans_Date         Integer,
  Trans_Time         Integer,
  DHSSW_Version      VarChar(10),
  PMA_Version        VarChar(30),
  Destination_Code   VarChar(8),
  Contract_id        Smallint,
  IC_id              Smallint Default 0,
  Cust_id            Money Not Null,
  Clinic_id          Smallint,
  Result_Code        VarChar(2),
  RespondingParty    Smallint,             // 01 switch, 02 insurer or administrator
  SW_Ref             VarChar(30),
  File_date          Integer,
  Start_date         Integer,
  End_date           Integer,
  Max_Benefit        Money,
  Used_Benefit       Money,
  Available_Benefit  Money,
  Source_id          VarChar(30),
  UserPassword       VarChar(30),
  StatusDescription  Text,
  Special_Condtion   VarChar(200),
  Patient_Decuctible VarChar(200),
  User_ID            Smallint,
  Conditions         Text,
  User_Ref           VarChar(30),
  GeneralComments    Text,
  ResponseMessage    Text,
  BatchRefNumber     VarChar(20),
  UniqueMSVCode      VarChar(30),
  AuthorizNumber     VarChar(30),
  EpisodeCode        Integer Default 01,   // mandatory with transaction type 606
  Form_id            Integer,
  Form_Type          Smallint,
  BillingStart       Integer,
  BillingEnd         Integer,
  VisitType_id       Smallint,
  PMARefNumber       VarChar(12),
  Send_Completed     Bit Default 0,
  Request_No         Integer Default 0,
  Batch_Req_No       Integer Default 0,
  Claim_No           Integer Default 0,
  Bill_Id            Integer Default 0,
  Row_Id             Smallint Default 0,
  Primary Key (Trans_Id, Trans_Type, IS_Request)
);
Create Index MessagesCenter_Key_1 On MessagesCenter (Trans_Id);
Create Index MessagesCenter_Key_2 On MessagesCenter (Trans_date);
Create Index MessagesCenter_Key_3 On MessagesCenter (Form_id, Form_Type);

Create Table DHSActivator (
  Item_id               Smallint Not Null,
  IC_id                 Smallint Not Null,
  SDestination_Code     VarChar(8),
  Provider_Code         VarChar(10),
  MSV                   Bit Default 0,
  Approval              Bit Default 0,
  Claim                 Bit Default 0,
  FollowupDays          Smallint Default 0,
  AppNewRequest         Bit Default 0,
  AppNewFollowup        Bit Default 0,
  CEachVisit            Bit Default 0,
  Approval_EachVisit    Bit Default 0,
  CInitialVisitFollowup Bit Default 0,
  User_ID               Smallint Default 0,
  Primary Key (Item_id)
);
Create Index DHSActivator_Key_1 On DHSActivator (Item_Id);
Create Index DHSActivator_Key_2 On DHSActivator (IC_id);

/******************************** Waiting ********************************/

Create Table Wait_List (
  WaitingId  Money Default 0,
  Doctor_id  Smallint Default 0,
  Clinic_id  Smallint Default 0,
  Cust_id    Money Default 0,
  Counter    Smallint Default 0,
  IsReturn   Bit Default 0,
  IsRad      Bit Default 0,
  IsLab      Bit Default 0,
  IsDoc      Bit Default 0,
  Bill_id    Integer Default 0,
  Bill_type  Smallint Default 0,
  Booking_Id Money Default 0,
  State      Smallint Default 0,
  MoreData   Text,
  ReferredBy Smallint Default 0,
  InsertTime Smallint Default 0,
  InsertDate Integer Default 0,
  ManId      Smallint Default 0,
  Primary Key (WaitingId)
);
Create Index Wait_List_Key_1 On Wait_List (Bill_id, Bill_type);

Create Table Wait_Status (
  status_ID Integer,
  Name_a    VarChar(50),
  Name_e    VarChar(50)
  Primary Key (status_ID)
);

/* The answers of the saves made by request id, kept a few days so that a
   save sent again is answered without being made twice (server only). */
Create Table Save_Requests (
  Request_id VarChar(36) Not Null,
  Method     VarChar(60),
  User_id    Integer Default 0,
  Body_hash  VarChar(64),
  Answer     Text,
  Saved_at   Integer Default 0,
  Primary Key (Request_id)
);
Create Index Save_Requests_Key_1 On Save_Requests (Saved_at);

/* The documents of the store, each with the record it was checked in for:
   the table and column whose rows name it ('' when the check-in named none)
   and the user who checked it in (server only). */
Create Table Stored_Documents (
  Doc_name   VarChar(32) Not Null,
  Table_name VarChar(128) Default '',
  Field_name VarChar(128) Default '',
  User_id    Integer Default 0,
  Primary Key (Doc_name)
);
Create Index Stored_Documents_Key_1 On Stored_Documents (Table_name, Field_name);

/************************* E-claims staging tables *************************/

Create Table wsl_service_details (
  [INVOICENO]          VarChar(20) Not Null,
  [SERVICECODE]        VarChar(20) Not Null,
  [SERVICEDATE]        Datetime,
  [SERVICEDESC]        VarChar(80),
  [UNITSERVICEPRICE]   Decimal(14,2),
  [UNITSERVICETYPE]    VarChar(40),
  [QTY]                Decimal(10,0),
  [TOOTHNO]            VarChar(10),
  [TOTSERVICEGRSAMT]   Decimal(14,2),
  [TOTSERVICEDISC]     Decimal(14,2),
  [TOTSERVICEPATSHARE] Decimal(14,2),
  [TOTSERVICENETAMT]   Decimal(14,2),
  Primary Key ([INVOICENO], [SERVICECODE])
);

Create Table wsl_invoices (
  [INVOICENO]      VarChar(20) Not Null,
  [PROVCLAIMNO]    VarChar(16),
  [INVOICEDATE]    Datetime,
  [INVOICEDEPT]    VarChar(20),
  [TOTINVGRSAMT]   Decimal(14,2),
  [TOTINVDISC]     Decimal(14,2),
  [TOTINVPATSHARE] Decimal(14,2),
  [TOTINVNETAMT]   Decimal(14,2),
  Constraint PK_WSL_INVOICES Primary Key ([INVOICENO])
);

Create Table wsl_geninfo (
  [PROVCLAIMNO]            VarChar(16) Not Null,
  [PROVIDERID]             VarChar(20),
  [PAYERID]                VarChar(20),
  [TPAID]                  VarChar(30),
  [MEMBERID]               VarChar(30),
  [POLICYNO]               VarChar(20),
  [PLANTYPE]               VarChar(40),
  [FULLNAME]               VarChar(100),
  [FIRSTNAME]              VarChar(30),
  [MIDDLENAME]             VarChar(30),
  [LASTNAME]               VarChar(30),
  [PATFILENO]              VarChar(30) Not Null,
  [ACCCODE]                VarChar(200),
  [MEMBERDOB]              Datetime,
  [MEMBERAGE]              Decimal(3,0),
  [UNITAGE]                VarChar(20),
  [GENDER]                 VarChar(20),
  [NATIONALITY]            VarChar(120),
  [PHYID]                  VarChar(30) Not Null,
  [PHYNAME]                VarChar(60),
  [PHYCATEGORY]            VarChar(60),
  [DEPTCODE]               VarChar(60),
  [VISITTYPE]              VarChar(20),
  [CLAIMDATE]              Datetime Not Null,
  [CLAIMTYPE]              VarChar(20),
  [MAINSYMPTOM]            VarChar(1000),
  [SIGNIFICANTSIGN]        VarChar(200),
  [OTHERCOND]              VarChar(1000),
  [DURATIONOFILLNESS]      Decimal(10,0),
  [UNITOFDURATION]         VarChar(20),
  [TEMPERATURE]            Decimal(4,1),
  [BLOODPRESSURE]          VarChar(10),
  [PULSE]                  Integer,
  [RESPIRATORYRATE]        Integer,
  [WEIGH]                  Integer,
  [LASTMENSTRUATIONPERIOD] Datetime,
  [TOTCLAIMGRSAMT]         Decimal(14,2),
  [TOTCLAIMDISC]           Decimal(14,2),
  [TOTCLAIMPATSHARE]       Decimal(14,2),
  [TOTCLAIMNETAMT]         Decimal(14,2),
  Constraint PK_WSL_GENINFO Primary Key ([PROVCLAIMNO])
);

Create Table wsl_claim_diagnosis (
  [PROVCLAIMNO]   VarChar(16) Not Null,
  [DIAGNOSISCODE] VarChar(30) Not Null,
  [DIAGNOSISDESC] VarChar(256),
  Constraint pk_wsl_claim_diagnosis Primary Key ([PROVCLAIMNO], [DIAGNOSISCODE])
);

Create Table wsl_claim_illness (
  [PROVCLAIMNO] VarChar(16) Not Null,
  [ILLNESSTYPE] VarChar(30) Not Null,
  Constraint pk_wsl_claim_illness Primary Key ([PROVCLAIMNO], [ILLNESSTYPE])
);

Create Table wsl_lab_result (
  [PROVCLAIMNO] VarChar(16) Not Null,
  [LABTESTCODE] VarChar(15) Not Null,
  [SERIAL]      Integer Not Null,
  [LABTESTDATE] Datetime Not Null,
  [LABDESC]     VarChar(255),
  Constraint PK_WSL_LAB_RESULT Primary Key ([PROVCLAIMNO], [LABTESTCODE], [SERIAL])
);

Create Table wsl_lab_component (
  [LABTESTCODE]      VarChar(15) Not Null,
  [PROVCLAIMNO]      VarChar(16) Not Null,
  [SERIAL]           Integer Not Null,
  [LABCOMPCODE]      VarChar(15) Not Null,
  [LABCOMPDESC]      VarChar(256),
  [LABRESULT]        VarChar(15),
  [LABRESULTUNIT]    VarChar(15),
  [LABRESULTCOMMENT] VarChar(128),
  Primary Key ([LABTESTCODE], [PROVCLAIMNO], [SERIAL], [LABCOMPCODE])
);
