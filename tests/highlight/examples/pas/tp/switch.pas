{ one { two } three }
{$mode tp}
{ one { two } three }
{$MODE ObjFPC}
{ one { two } three }
